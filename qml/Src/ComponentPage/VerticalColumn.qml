pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import "../BasicConfig"
import "DesktopLyricsLogic.js" as Logic

Column {
    id: column
    required property var characters
    required property real pixelSize
    required property color textColour
    required property color outlineColour
    property string fontFamily: "黑体"
    property int textStyle: Text.Outline
    spacing: 2

    Repeater {
        model: column.characters

        Item {
            required property string modelData
            width: column.pixelSize + 10
            height: column.pixelSize

            Glyph {
                anchors.centerIn: parent
                text: parent.modelData
                rotation: Logic.isPunctuation(parent.modelData) ? 90 : 0
                font.pixelSize: column.pixelSize
                color: column.textColour
                styleColor: column.outlineColour
                font.family: column.fontFamily
                style: column.textStyle
            }
        }
    }
}
