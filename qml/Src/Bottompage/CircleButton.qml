import QtQuick
import "../BasicConfig"
import "../BasicConfig/GlyphNames.js" as GlyphNames

// A round button with a tinted glyph and a hover background.
Rectangle {
    id: button

    property alias glyph: icon.source
    property alias glyphColor: icon.color
    property int glyphSize: 16
    property alias glyphRotation: icon.rotation
    property color hoverColor: "transparent"
    property color idleColor: AppTheme.transparentOf(hoverColor)
    readonly property alias hovered: pointer.containsMouse
    readonly property alias pressed: pointer.pressed

    signal tapped()

    // Read by screen readers: the glyph's meaning unless a use names the button itself.
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : GlyphNames.nameOf(glyph)
    Accessible.onPressAction: button.tapped()

    radius: width / 2
    color: hovered ? hoverColor : idleColor
    Behavior on color { ColorAnimation { duration: 150 } }

    TintedIcon {
        id: icon
        anchors.centerIn: parent
        width: button.glyphSize
        height: button.glyphSize
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
}
