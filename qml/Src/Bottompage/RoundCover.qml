import QtQuick

// A cover picture cropped to a circle, or to a rounded square with a smaller radius, made once per cover by the
// program's image provider: one texture to draw, on every scene graph backend.
CoverPicture {
    id: cover

    property real radius: width / 2

    // The radius in the picture's own pixels, which may be more than the item's.
    provider: "roundcover/" + (width > 0 ? Math.round(radius * sourceSize.width / width) : 0)
    mipmap: true
}
