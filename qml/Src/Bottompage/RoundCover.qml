import QtQuick
import Qt5Compat.GraphicalEffects

// A cover picture cropped to a circle. The software scene graph has no shader effects: there a canvas draws the
// picture clipped to the circle, once per picture.
Item {
    id: cover

    property url source
    property size sourceSize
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

    Loader {
        anchors.fill: parent
        active: !cover.canMask
        sourceComponent: Canvas {
            property url shown: cover.source

            function paintCircle(context) {
                context.save();
                context.beginPath();
                context.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI);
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
                    paintCircle(context);
            }
            Component.onCompleted: loadImage(shown)
        }
    }
}
