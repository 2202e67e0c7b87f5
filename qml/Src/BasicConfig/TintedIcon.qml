// A single-colour glyph painted in the given colour. The software scene graph has no shader effects: there the
// "tinted" image provider hands over the glyph already recoloured, one picture per glyph and colour.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: icon

    property url source
    property color color: "#FFFFFF"
    readonly property bool canTint: GraphicsInfo.api !== GraphicsInfo.Software
    // The glyph under "qrc:/" with the colour as "#AARRGGBB" ("#RRGGBB" when opaque), the "#" left out.
    readonly property string tintedSource: {
        const path = source.toString()
        return path.startsWith("qrc:/") ? "image://tinted/" + String(color).slice(1) + "/" + path.slice(5) : path
    }

    Image {
        id: glyph
        objectName: "glyphImage"
        anchors.fill: parent
        source: icon.canTint ? icon.source : icon.tintedSource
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
