import QtQuick
import Qt5Compat.GraphicalEffects
import "../Bottompage/PlayerLogic.js" as Logic

// Six pre-blurred circles in the accent colour under the disc, outermost first. Each is rendered once per accent
// colour. Without shader effects (software scene graph) the circles show unblurred.
Item {
    id: glow

    property string accent: Logic.defaultAccent
    property real discSize: 340
    readonly property bool canBlur: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property var layers: [
        { opacity: 0.06, box: 500, blur: 80 },
        { opacity: 0.10, box: 455, blur: 62 },
        { opacity: 0.15, box: 415, blur: 48 },
        { opacity: 0.22, box: 385, blur: 35 },
        { opacity: 0.32, box: 360, blur: 24 },
        { opacity: 0.45, box: 345, blur: 14 }
    ]

    Repeater {
        model: glow.layers

        Item {
            id: layer
            required property var modelData
            required property int index
            objectName: "glowLayer" + (6 - index)
            anchors.centerIn: parent
            width: modelData.box
            height: modelData.box
            readonly property color circleColor: Logic.accentWithOpacity(glow.accent, modelData.opacity)

            Rectangle {
                id: circle
                anchors.centerIn: parent
                width: glow.canBlur ? glow.discSize : layer.width
                height: width
                radius: width / 2
                color: layer.circleColor
                visible: !glow.canBlur
            }

            FastBlur {
                anchors.fill: parent
                source: circle
                radius: layer.modelData.blur
                transparentBorder: true
                cached: true
                visible: glow.canBlur
            }
        }
    }
}
