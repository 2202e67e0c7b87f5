import QtQuick

Image {
    anchors.fill: parent
    sourceSize: picture.sourceSize
    asynchronous: true
    cache: false
    smooth: picture.smooth
    mipmap: picture.mipmap
    visible: this === picture.shown
    onStatusChanged: picture.showWhenReady(this)
}
