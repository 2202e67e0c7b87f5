// A single-colour glyph painted in the given colour. The software scene graph has no shader effects: there the
// glyph shows in its own colour (white) rather than not at all.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: icon

    property alias source: glyph.source
    property color color: "#FFFFFF"
    readonly property bool canTint: GraphicsInfo.api !== GraphicsInfo.Software

    Image {
        id: glyph
        anchors.fill: parent
        sourceSize: Qt.size(64, 64)
        smooth: true
        mipmap: true
        visible: !icon.canTint
    }

    ColorOverlay {
        anchors.fill: parent
        source: glyph
        color: icon.color
        visible: icon.canTint
    }
}
