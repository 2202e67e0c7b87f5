// A single-colour glyph painted in the given colour. The tinted picture comes from the program's image provider, so
// it looks the same on every scene graph backend and costs no shader effect: one texture per glyph and colour.
import QtQuick

Item {
    id: icon

    // The glyph's resource URL.
    property url source
    property color color: "#FFFFFF"
    readonly property alias status: picture.status

    Image {
        id: picture
        anchors.fill: parent
        source: String(icon.source) === "" ? "" : "image://tinted/" + String(icon.color).substring(1) + "/"
                                                      + icon.source
        sourceSize.width: 64
        sourceSize.height: 64
        smooth: true
        mipmap: true
    }
}
