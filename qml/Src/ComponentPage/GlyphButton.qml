// A round button of the song list pages: a tinted glyph, its own colour while hovered, and a hover background.
import QtQuick
import "../BasicConfig"
import "../BasicConfig/GlyphNames.js" as GlyphNames

Rectangle {
    id: roundButton

    property alias glyph: buttonIcon.source
    property int glyphSize: 16
    property color glyphColor: AppTheme.iconDefault
    property color hoverGlyphColor: glyphColor
    readonly property bool hovered: buttonMouse.containsMouse

    signal tapped()

    // Read by screen readers: the glyph's meaning unless a use names the button itself.
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : GlyphNames.nameOf(glyph)
    Accessible.onPressAction: roundButton.tapped()

    width: 30
    height: 30
    radius: width / 2
    color: hovered ? AppTheme.iconButtonHover : AppTheme.transparentOf(AppTheme.iconButtonHover)
    Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

    TintedIcon {
        id: buttonIcon
        objectName: "glyph"
        anchors.centerIn: parent
        width: roundButton.glyphSize
        height: roundButton.glyphSize
        color: roundButton.hovered ? roundButton.hoverGlyphColor : roundButton.glyphColor
    }

    MouseArea {
        id: buttonMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: roundButton.tapped()
    }
}
