// A row of colour swatches to choose from; the chosen one is ringed. An empty value stands for "the theme's colour"
// and shows as a swatch of it with a small mark.
pragma ComponentBehavior: Bound
import QtQuick
import "../../BasicConfig"

Row {
    id: swatches

    required property var colours
    property string current
    property color emptyColour: AppTheme.accent
    signal chosen(string colour)

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    spacing: 8

    Repeater {
        model: swatches.colours

        Rectangle {
            id: swatch
            required property string modelData
            readonly property bool selected: modelData.toUpperCase() === swatches.current.toUpperCase()
            objectName: "swatch_" + (modelData === "" ? "theme" : modelData)
            width: 26
            height: 26
            radius: 13
            color: selected ? AppTheme.accent : AppTheme.borderDefault
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            Rectangle {
                anchors.centerIn: parent
                width: 20
                height: 20
                radius: 10
                color: swatch.modelData === "" ? swatches.emptyColour : swatch.modelData
                border.width: 1
                border.color: "#40000000"

                Text {
                    anchors.centerIn: parent
                    visible: swatch.modelData === ""
                    text: "A"
                    font.pixelSize: 11
                    font.bold: true
                    color: "#FFFFFF"
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: swatches.chosen(swatch.modelData)
                Accessible.role: Accessible.Button
                Accessible.name: swatch.modelData === "" ? qsTr("跟随封面") : qsTr("颜色 %1").arg(swatch.modelData)
            }
        }
    }
}
