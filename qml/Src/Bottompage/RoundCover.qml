import QtQuick
import Qt5Compat.GraphicalEffects

// A cover picture cropped to a circle, or to a rounded square with a smaller radius. The software scene graph has no
// shader effects: there a canvas draws the picture clipped to the shape, once per picture.
Item {
    id: cover

    property url source
    property size sourceSize
    property real radius: width / 2
    readonly property bool canMask: GraphicsInfo.api !== GraphicsInfo.Software

    Image {
        id: picture
        anchors.fill: parent
        source: cover.canMask ? cover.source : ""
        sourceSize: cover.sourceSize
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        mipmap: true
        smooth: true
        visible: false
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: cover.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: shape
        visible: cover.canMask
        cached: true
    }

    Loader {
        anchors.fill: parent
        active: !cover.canMask
        sourceComponent: Canvas {
            property url shown: cover.source

            function paintShape(context) {
                context.save();
                context.beginPath();
                context.roundedRect(0, 0, width, height, cover.radius, cover.radius);
                context.closePath();
                context.clip();
                context.drawImage(shown, 0, 0, width, height);
                context.restore();
            }

            onShownChanged: {
                loadImage(shown);
                requestPaint();
            }
            onImageLoaded: requestPaint()
            onPaint: {
                const context = getContext("2d");
                context.reset();
                if (isImageLoaded(shown))
                    paintShape(context);
            }
            Component.onCompleted: loadImage(shown)
        }
    }
}
