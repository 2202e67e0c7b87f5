// The play queue page: the normal queue with the current song marked; plays a row, or adds it to the room in
// together mode.
import QtQuick
import QtQuick.Controls
import "qrc:/Src/BasicConfig"

Rectangle {
    id: page

    objectName: "LocalMusic"
    color: "transparent"

    property var queue: typeof playlistmanager !== "undefined" && playlistmanager ? playlistmanager : null
    property var room: typeof websocket !== "undefined" && websocket ? websocket : null
    readonly property bool togetherMode: queue !== null && queue.type === 1
    // In together mode no row is current: the list shows the normal queue, the index belongs to the together one.
    readonly property int currentRow: queue !== null && !togetherMode ? queue.currentIndex : -1
    readonly property real windowWidth: Window.width
    readonly property alias songList: songList

    function rowNumber(position) {
        return position < 9 ? "0" + (position + 1) : String(position + 1)
    }

    component RoundButton: Rectangle {
        id: roundButton

        property alias glyph: buttonIcon.source
        property int glyphSize: 16
        property color glyphColor: AppTheme.iconDefault
        property color hoverGlyphColor: glyphColor
        readonly property bool hovered: buttonMouse.containsMouse

        signal tapped()

        width: 30
        height: 30
        radius: width / 2
        color: hovered ? AppTheme.iconButtonHover : AppTheme.transparentOf(AppTheme.iconButtonHover)
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        TintedIcon {
            id: buttonIcon
            objectName: "glyph"
            anchors.centerIn: parent
            width: roundButton.glyphSize
            height: roundButton.glyphSize
            color: roundButton.hovered ? roundButton.hoverGlyphColor : roundButton.glyphColor
        }

        MouseArea {
            id: buttonMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: roundButton.tapped()
        }
    }

    Text {
        id: title
        x: page.windowWidth * 0.03
        y: 25
        text: "播放列表"
        font.family: "黑体"
        font.pixelSize: 24
        font.bold: true
        color: AppTheme.textPrimary
    }

    Text {
        objectName: "queueCount"
        anchors.left: title.right
        anchors.leftMargin: 10
        anchors.baseline: title.baseline
        text: "共" + (page.queue ? page.queue.playlistcount : 0) + "首"
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.textDim
    }

    Row {
        id: buttonRow
        anchors.left: title.left
        anchors.top: title.bottom
        anchors.topMargin: 25
        spacing: 12

        Rectangle {
            width: 100
            height: 35
            radius: 17
            color: playAllMouse.containsMouse ? AppTheme.accentHover : AppTheme.accent
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            Row {
                anchors.centerIn: parent
                spacing: 5

                TintedIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "qrc:/image/play.png"
                    color: "#FFFFFF"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "播放全部"
                    font.family: "黑体"
                    font.pixelSize: 14
                    color: AppTheme.textPrimary
                }
            }

            MouseArea {
                id: playAllMouse
                anchors.fill: parent
                hoverEnabled: true
            }
        }

        RoundButton {
            objectName: "refreshButton"
            width: 34
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            glyph: "qrc:/image/shuaxin.png"
            glyphSize: 18
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: page.windowWidth * 0.10
        anchors.verticalCenter: buttonRow.verticalCenter
        width: 200
        height: 34
        radius: 17
        color: AppTheme.bgInput
        border.width: 1
        border.color: AppTheme.borderDefault

        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8

            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: "qrc:/image/search_line.png"
                color: AppTheme.iconSearch
            }
            TextField {
                objectName: "queueFilterField"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 14 - parent.spacing
                placeholderText: "搜索播放列表"
                placeholderTextColor: AppTheme.textPlaceholder
                color: AppTheme.textPrimary
                font.family: "黑体"
                font.pixelSize: 13
                leftPadding: 0
                rightPadding: 0
                background: null
            }
        }
    }

    ListView {
        id: songList
        anchors.top: buttonRow.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: page.queue ? page.queue.playlist : []
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row

            required property var modelData
            required property int index
            readonly property bool current: index === page.currentRow
            readonly property bool hovered: rowHover.hovered
            readonly property bool showActions: hovered && !current

            objectName: "queueRow" + index
            width: songList.width
            height: songGroup.height + 25
            radius: 5
            color: hovered || current ? AppTheme.bgCardHover : AppTheme.transparentOf(AppTheme.bgCardHover)
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            // A handler rather than a mouse area: the row stays hovered while its own buttons are, and they show
            // their hover.
            HoverHandler {
                id: rowHover
            }

            Row {
                id: songGroup
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 15

                Item {
                    width: 25
                    height: 25
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        objectName: "rowNumber"
                        anchors.centerIn: parent
                        width: 25
                        visible: !row.current
                        text: page.rowNumber(row.index)
                        font.pixelSize: 16
                        color: AppTheme.textMuted
                    }
                    PlayingMarker {
                        objectName: "playingMarker"
                        anchors.fill: parent
                        shown: row.current
                    }
                }

                Image {
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    source: row.modelData.union_cover
                    sourceSize: Qt.size(80, 80)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    Text {
                        width: page.windowWidth * 0.19
                        text: row.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "黑体"
                        font.pixelSize: 13
                        color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
                    }
                    Text {
                        width: page.windowWidth * 0.19
                        text: row.modelData.singername
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "黑体"
                        font.pixelSize: 11
                        color: row.current ? AppTheme.accentPlaying : AppTheme.textMuted
                    }
                }
            }

            Row {
                anchors.left: songGroup.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                visible: row.showActions

                RoundButton {
                    objectName: "playButton"
                    visible: !page.togetherMode
                    glyph: "qrc:/image/playnow.png"
                    hoverGlyphColor: "#4FC3F7"
                    onTapped: page.queue.playSongbyindex(row.index)
                }
                RoundButton {
                    objectName: "favouriteButton"
                    visible: !page.togetherMode
                    glyph: "qrc:/image/addlove.png"
                    hoverGlyphColor: AppTheme.accent
                }
                RoundButton {
                    objectName: "addToRoomButton"
                    visible: page.togetherMode
                    glyph: "qrc:/image/yinle.png"
                    hoverGlyphColor: AppTheme.accent
                    onTapped: {
                        const song = row.modelData
                        if (page.room)
                            page.room.addSongToTogether(song.title, song.songhash, song.singername, song.album_name,
                                                        song.duration, song.union_cover)
                    }
                }
            }

            Text {
                x: page.windowWidth * 0.40
                width: page.windowWidth * 0.28
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.album_name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "黑体"
                font.pixelSize: 14
                color: AppTheme.textPrimary
            }

            Text {
                anchors.right: parent.right
                anchors.rightMargin: page.windowWidth * 0.05
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.duration
                font.family: "黑体"
                font.pixelSize: 14
                color: AppTheme.textMuted
            }
        }
    }
}
