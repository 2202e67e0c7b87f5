import QtQuick
import QtQuick.Window
import "../BasicConfig"
import "../BasicConfig/GlyphNames.js" as GlyphNames

Rectangle {
    id: button

    required property var host
    property alias glyph: icon.source
    property alias label: labelText.text
    property real labelSize: 16 * host.scale
    property color idleColor: host.btnBgNormal
    property color hoverColor: host.btnBgHover
    property bool animated: false
    readonly property alias hovered: pointer.containsMouse
    signal tapped()

    // Read by screen readers: what the label or glyph means unless a use names the button itself.
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : label !== "" ? GlyphNames.nameOfLabel(label)
                                                                         : GlyphNames.nameOf(glyph)
    Accessible.onPressAction: button.tapped()

    width: 28 * host.scale
    height: 28 * host.scale
    radius: 14 * host.scale
    color: hovered ? hoverColor : idleColor
    Behavior on color { enabled: button.animated; ColorAnimation { duration: 150 } }

    TintedIcon {
        id: icon
        anchors.centerIn: parent
        width: 12 * button.host.scale
        height: 12 * button.host.scale
        visible: String(source) !== ""
        color: "white"
    }

    Text {
        id: labelText
        anchors.centerIn: parent
        visible: text !== ""
        color: "white"
        font.family: "黑体"
        font.pixelSize: button.labelSize
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
}
