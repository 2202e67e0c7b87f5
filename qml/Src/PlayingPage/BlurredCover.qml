import QtQuick
import Qt5Compat.GraphicalEffects

// The page background: the cover cropped to fill, blurred, darkened and cut to the rounded page. The effect chain
// renders once per cover (every stage is cached); only its result is drawn. The blur runs at a quarter of the page's
// size with a quarter of the radius and is scaled up: a blur this wide looks the same, at a sixteenth of the work.
// The software scene graph has no shader effects: there a tiny decode of the cover, scaled up smoothly, stands in.
Item {
    id: background

    property url source
    property real radius: 20
    readonly property bool canBlur: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real blurScale: 4

    Image {
        id: cover
        width: background.width / background.blurScale
        height: background.height / background.blurScale
        source: background.canBlur ? background.source : ""
        sourceSize: Qt.size(600, 600)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: false
    }

    Item {
        id: darkened
        anchors.fill: parent
        visible: false

        GaussianBlur {
            width: cover.width
            height: cover.height
            scale: background.blurScale
            transformOrigin: Item.TopLeft
            source: cover
            radius: 0.4 * Math.min(background.width, background.height) / background.blurScale
            samples: 120
            transparentBorder: true
            cached: true
        }

        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.5
        }
    }

    Rectangle {
        id: pageShape
        anchors.fill: parent
        radius: background.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: darkened
        maskSource: pageShape
        visible: background.canBlur
        cached: true
    }

    Image {
        anchors.fill: parent
        source: background.canBlur ? "" : background.source
        sourceSize: Qt.size(12, 12)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        smooth: true
        visible: !background.canBlur

        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.5
        }
    }
}
