// One of the two images a CoverPicture takes turns with; the picture decides which one shows.
import QtQuick

Image {
    anchors.fill: parent
    asynchronous: true
    cache: false
}
