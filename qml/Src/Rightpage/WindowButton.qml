// One round window button of the top bar: a tinted glyph that lights up under the mouse.
import QtQuick
import "qrc:/Src/BasicConfig"

Rectangle {
    id: button

    property alias glyph: buttonIcon.source
    property color hoverColor: AppTheme.iconButtonHover

    signal clicked()

    width: 28
    height: 28
    radius: 14
    color: buttonMouse.containsMouse ? hoverColor : AppTheme.transparentOf(hoverColor)
    Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

    TintedIcon {
        id: buttonIcon
        anchors.centerIn: parent
        width: 14
        height: 14
        color: AppTheme.iconDefault
    }

    MouseArea {
        id: buttonMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
