// One song of the play queue, the favourites or the history: number (the playing marker on the current row), cover,
// title and singer, while hovered the row's actions, album and duration.
import QtQuick
import "../BasicConfig"
import "SongMemory.js" as SongMemory
import "../BasicConfig/SongText.js" as SongText

Rectangle {
    id: row

    // "title", "songhash", "singername", "union_cover", "album_name", "duration".
    required property var song
    // Place in the whole list, shown as the row's number.
    required property int position
    required property bool current
    required property bool togetherMode
    required property bool loved
    required property real windowWidth
    property bool offersPlayNext: false
    // Chosen for an action on several rows (the play queue's 移除).
    property bool selected: false
    readonly property bool hovered: rowHover.hovered
    readonly property bool showActions: hovered && !current

    signal playTapped()
    signal playNextTapped()
    signal loveTapped()
    signal addToRoomTapped()
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1 - %2").arg(song.title).arg(song.singername)

    height: songGroup.height + 25
    radius: 5
    color: selected ? AppTheme.bgRowSelected
                    : hovered || current ? AppTheme.bgCardHover : AppTheme.transparentOf(AppTheme.bgCardHover)
    Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

    // A handler rather than a mouse area: the row stays hovered while its own buttons are, and they show their hover.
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
                text: SongText.rowNumber(row.position)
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
            source: row.song.union_cover
            sourceSize.width: 80
            sourceSize.height: 80
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Text {
                objectName: "rowTitle"
                width: row.windowWidth * 0.19
                text: row.song.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "黑体"
                font.pixelSize: 13
                color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
            }
            Text {
                width: row.windowWidth * 0.19
                text: row.song.singername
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

        GlyphButton {
            objectName: "playButton"
            visible: !row.togetherMode
            glyph: "qrc:/image/playnow.png"
            hoverGlyphColor: AppTheme.songGlyphHover
            onTapped: row.playTapped()
        }
        GlyphButton {
            objectName: "playNextButton"
            visible: !row.togetherMode && row.offersPlayNext
            glyph: "qrc:/image/nextplay.png"
            hoverGlyphColor: AppTheme.songGlyphHover
            onTapped: row.playNextTapped()
        }
        GlyphButton {
            objectName: "favouriteButton"
            // Also in together mode: the heart stays on this player.
            glyph: row.loved ? "qrc:/image/loved.png" : "qrc:/image/addlove.png"
            // A red that stands out on the light theme's white as well as on the dark background.
            glyphColor: row.loved ? AppTheme.textHotIndex : AppTheme.iconDefault
            hoverGlyphColor: row.loved ? AppTheme.textHotIndex : AppTheme.accent
            onTapped: row.loveTapped()
        }
        GlyphButton {
            objectName: "addToRoomButton"
            visible: row.togetherMode
            glyph: "qrc:/image/yinle.png"
            hoverGlyphColor: AppTheme.accent
            onTapped: row.addToRoomTapped()
        }
    }

    Text {
        x: row.windowWidth * 0.40
        width: row.windowWidth * 0.28
        anchors.verticalCenter: parent.verticalCenter
        text: row.song.album_name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.textPrimary
    }

    Text {
        anchors.right: parent.right
        anchors.rightMargin: row.windowWidth * 0.05
        anchors.verticalCenter: parent.verticalCenter
        text: row.song.duration
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
}
