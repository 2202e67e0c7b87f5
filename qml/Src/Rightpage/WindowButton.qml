// One round window button of the top bar: a tinted glyph that lights up under the mouse.
import QtQuick
import "../BasicConfig"
import "../BasicConfig/GlyphNames.js" as GlyphNames

Rectangle {
    id: button

    property alias glyph: buttonIcon.source
    property color hoverColor: AppTheme.iconButtonHover

    signal clicked()

    // Read by screen readers: the glyph's meaning unless a use names the button itself.
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : GlyphNames.nameOf(glyph)
    Accessible.onPressAction: button.clicked()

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
