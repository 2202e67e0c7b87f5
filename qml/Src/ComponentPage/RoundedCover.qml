// A cover picture with rounded corners. The corners are covered by a frame in the colour around the cover instead of
// being cut out by a shader effect: one picture and one rectangle to draw, on every scene graph backend.
import QtQuick

Item {
    id: cover

    property alias source: picture.source
    property alias sourceSize: picture.sourceSize
    property real radius: 10
    // What shows around the cover: the frame takes it, so the corners vanish into it.
    property color surroundColor: "transparent"

    clip: true

    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        mipmap: true
        smooth: true
    }

    // A border this thick, whose inner edge is the rounded outline of the cover, covers exactly the four corners.
    Rectangle {
        readonly property real thickness: cover.radius
        anchors.centerIn: parent
        width: cover.width + 2 * thickness
        height: cover.height + 2 * thickness
        radius: cover.radius + thickness
        color: "transparent"
        border.width: thickness
        border.color: cover.surroundColor
        visible: cover.radius > 0
    }
}
