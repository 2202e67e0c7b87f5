// A single-colour glyph painted in the given colour.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: icon

    property alias source: glyph.source
    property color color: "#FFFFFF"

    Image {
        id: glyph
        anchors.fill: parent
        sourceSize: Qt.size(64, 64)
        smooth: true
        mipmap: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: parent
        source: glyph
        color: icon.color
    }
}
