import QtQuick
import "../BasicConfig"
import "../Bottompage/PlayerLogic.js" as Logic

// The synchronised lyric lines. Not scrollable by the user: it follows the current line, keeping it between 40 %
// and 60 % of its height, and sweeps that line word by word in the accent colour.
ListView {
    id: list

    property int currentLine: -1
    property int charIndex: -1
    property real charProgress: 0
    property color accent: Logic.defaultAccent

    interactive: false
    spacing: 8
    cacheBuffer: 150
    clip: true
    // Strict, so that the first lines sit in the band too; the index is set by hand because a strict view may move
    // its current index itself, which would end a binding.
    highlightRangeMode: ListView.StrictlyEnforceRange
    preferredHighlightBegin: 0.4 * height
    preferredHighlightEnd: 0.6 * height
    highlightFollowsCurrentItem: true
    highlightMoveDuration: 400
    highlightMoveVelocity: -1
    highlightResizeDuration: 0
    // The view follows this invisible stand-in of the current line, which moves over 400 ms.
    highlight: Item {}

    function followCurrentLine() {
        currentIndex = currentLine;
    }

    onCurrentLineChanged: followCurrentLine()
    onCountChanged: followCurrentLine()

    delegate: Item {
        id: entry

        required property int index
        required property var modelData
        // The list this line belongs to.
        readonly property LyricList view: ListView.view as LyricList
        readonly property bool current: view !== null && index === view.currentLine
        readonly property string lineText: modelData && modelData.text ? modelData.text : ""
        readonly property real ratio: view ? Logic.highlightRatio(view.charIndex, view.charProgress,
                                                                  modelData ? modelData.charCount : 0, lineText)
                                           : 0
        readonly property alias text: line

        width: view ? view.width : 0
        height: line.implicitHeight + 8

        Text {
            id: line
            anchors.centerIn: parent
            width: parent.width
            text: entry.lineText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            // The other lines are dimmer by their colour, not by an opacity that would take them below 4.5:1.
            color: entry.current ? AppTheme.coverTextSecondary : AppTheme.coverTextDim
            font.family: "黑体"
            font.pixelSize: entry.current ? 20 : 16
            font.bold: entry.current
        }

        Loader {
            objectName: "sweep"
            active: entry.current && entry.view.charIndex >= 0
            x: line.x + (line.width - line.contentWidth) / 2
            y: line.y
            width: line.contentWidth * entry.ratio
            height: line.height

            // A copy of the line in the accent colour, clipped to the sung part; it is handed the line and the list
            // once made.
            sourceComponent: Item {
                id: sweepCopy
                property Text line: null
                property LyricList view: null
                clip: true

                Text {
                    visible: sweepCopy.line !== null
                    x: sweepCopy.line ? -sweepCopy.parent.x + sweepCopy.line.x : 0
                    width: sweepCopy.line ? sweepCopy.line.width : 0
                    text: sweepCopy.line ? sweepCopy.line.text : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: sweepCopy.view ? sweepCopy.view.accent : "transparent"
                    font: sweepCopy.line ? sweepCopy.line.font : Qt.font({})
                }
            }
            onLoaded: {
                item.line = line
                item.view = entry.view
            }
        }
    }
}
