import QtQuick

// A cover picture cropped to a circle, made once per cover by the program's image provider: one texture to draw, on
// every scene graph backend.
CoverPicture {
    provider: "roundcover"
    mipmap: true
}
