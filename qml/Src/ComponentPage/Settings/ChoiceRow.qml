// A row of choices of which one is selected (a segmented control): each one a pill, the selected one in the accent.
pragma ComponentBehavior: Bound
import QtQuick
import "../../BasicConfig"

Row {
    id: choices

    // The choices' labels and the values they stand for, in the same order.
    required property var labels
    required property var values
    property var current
    signal chosen(var value)

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    spacing: 6

    Repeater {
        model: choices.labels.length

        Rectangle {
            id: pill
            required property int index
            readonly property bool selected: choices.values[index] === choices.current
            objectName: "choice_" + choices.labels[index]
            width: Math.max(56, label.implicitWidth + 24)
            height: 30
            radius: 15
            color: selected ? AppTheme.accent : pointer.containsMouse ? AppTheme.bgNavHover : AppTheme.bgInput
            border.width: selected ? 0 : 1
            border.color: AppTheme.borderSubtle
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            Text {
                id: label
                anchors.centerIn: parent
                text: choices.labels[pill.index]
                font.family: "黑体"
                font.pixelSize: 13
                color: pill.selected ? "#FFFFFF" : AppTheme.textSecondary
            }

            MouseArea {
                id: pointer
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: choices.chosen(choices.values[pill.index])
                Accessible.role: Accessible.RadioButton
                Accessible.name: label.text
                Accessible.checked: pill.selected
            }
        }
    }
}
