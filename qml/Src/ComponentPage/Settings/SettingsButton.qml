// A small button of the settings page: accent-filled for the main action of a row, outlined otherwise.
import QtQuick
import "../../BasicConfig"

Rectangle {
    id: button

    required property string text
    property bool primary: false
    property bool active: true
    readonly property alias hovered: pointer.containsMouse

    signal tapped()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (button.active) button.tapped()

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: Math.max(72, label.implicitWidth + 28)
    height: 32
    radius: 16
    opacity: active ? 1 : 0.5
    color: primary ? (hovered ? AppTheme.accentHover : AppTheme.accent)
                   : (hovered ? AppTheme.bgNavHover : AppTheme.transparentOf(AppTheme.bgNavHover))
    border.width: primary ? 0 : 1
    border.color: AppTheme.borderDefault
    Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.family: "黑体"
        font.pixelSize: 13
        color: button.primary ? "#FFFFFF" : AppTheme.textPrimary
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (button.active) button.tapped()
    }
}
