import QtQuick
import Qt5Compat.GraphicalEffects

// A cover picture cropped to a circle. The software scene graph has no masks: there the square picture shows.
Item {
    id: cover

    property alias source: picture.source
    property alias sourceSize: picture.sourceSize
    readonly property bool canMask: GraphicsInfo.api !== GraphicsInfo.Software

    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        mipmap: true
        smooth: true
        visible: !cover.canMask
    }

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: circle
        visible: cover.canMask
        cached: true
    }
}
