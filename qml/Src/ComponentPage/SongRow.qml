// One song of a song list (the play queue, the favourites, the history, a playlist of the user's, the search results):
// number (the playing marker on the current row), cover, title and singer, while hovered the row's actions, album and
// duration.
// The song is read by the song record's field names. A list places the columns for its own page and chooses which
// actions its rows offer.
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
    property bool offersAddToQueue: false
    property bool offersFavourite: true
    property bool offersAddToRoom: togetherMode
    // The number's cell (0: as wide as the number) and the cover's size.
    property real numberWidth: 25
    property int coverSize: 40
    property bool coverMipmap: false
    // The columns: the title and singer's width, the album's place and width, and the duration's place (right-aligned
    // at 5 % of the window from the row's right edge unless a list gives it one).
    property real titleWidth: windowWidth * 0.19
    property real albumX: windowWidth * 0.40
    property real albumWidth: windowWidth * 0.28
    property real durationX: -1
    property color albumColor: AppTheme.textPrimary
    // Where the album moves while the row is hovered, to make room for the actions (-1: it stays).
    property real albumHoverX: -1
    // The actions: at this place (-1: this far after the title column), and their buttons' size, glyphs, spacing and
    // the tints of play and add-to-queue while hovered.
    property real actionsX: -1
    property real actionsGap: 10
    property int actionButtonSize: 30
    property int actionGlyphSize: 16
    property int actionSpacing: 8
    property color playHoverColor: AppTheme.songGlyphHover
    property color queueHoverColor: AppTheme.accent
    // The row fades in once made, as a list that arrives all at once shows.
    property bool fadesIn: false
    // Where the title column ends, for a list that places its columns after it.
    readonly property real textEnd: songGroup.x + songGroup.width
    // Chosen for an action on several rows (the play queue's 移除).
    property bool selected: false
    readonly property bool hovered: rowHover.hovered
    readonly property bool showActions: hovered && !current

    signal playTapped()
    signal playNextTapped()
    signal addToQueueTapped()
    signal loveTapped()
    signal addToRoomTapped()
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1 - %2").arg(song.title).arg(song.singername)

    height: songGroup.height + 25
    radius: 5
    opacity: fadesIn ? 0 : 1
    Component.onCompleted: if (fadesIn) fadeIn.start()

    NumberAnimation {
        id: fadeIn
        target: row
        property: "opacity"
        to: 1
        duration: 350
        easing.type: Easing.OutCubic
    }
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
            width: row.numberWidth > 0 ? row.numberWidth : numberText.implicitWidth
            height: 25
            anchors.verticalCenter: parent.verticalCenter

            Text {
                id: numberText
                objectName: "rowNumber"
                anchors.centerIn: parent
                // Left-aligned in its cell.
                width: row.numberWidth > 0 ? row.numberWidth : implicitWidth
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
            width: row.coverSize
            height: row.coverSize
            anchors.verticalCenter: parent.verticalCenter
            source: row.song.union_cover
            sourceSize.width: row.coverSize * 2
            sourceSize.height: row.coverSize * 2
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            mipmap: row.coverMipmap
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Text {
                objectName: "rowTitle"
                width: row.titleWidth
                text: row.song.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "黑体"
                font.pixelSize: 13
                color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
            }
            Text {
                width: row.titleWidth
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
        objectName: "actionButtons"
        x: row.actionsX >= 0 ? row.actionsX : row.textEnd + row.actionsGap
        anchors.verticalCenter: parent.verticalCenter
        spacing: row.actionSpacing
        visible: row.showActions

        GlyphButton {
            objectName: "playButton"
            visible: !row.togetherMode
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/playnow.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: row.playHoverColor
            onTapped: row.playTapped()
        }
        GlyphButton {
            objectName: "addToQueueButton"
            visible: !row.togetherMode && row.offersAddToQueue
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/addplaylist.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: row.queueHoverColor
            onTapped: row.addToQueueTapped()
        }
        GlyphButton {
            objectName: "playNextButton"
            visible: !row.togetherMode && row.offersPlayNext
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/nextplay.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: AppTheme.songGlyphHover
            onTapped: row.playNextTapped()
        }
        GlyphButton {
            objectName: "addToRoomButton"
            visible: row.offersAddToRoom
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/yinle.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: AppTheme.accent
            onTapped: row.addToRoomTapped()
        }
        GlyphButton {
            objectName: "favouriteButton"
            // Also in together mode: the heart stays on this player.
            visible: row.offersFavourite
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyphSize: row.actionGlyphSize
            glyph: row.loved ? "qrc:/image/loved.png" : "qrc:/image/addlove.png"
            // A red that stands out on the light theme's white as well as on the dark background.
            glyphColor: row.loved ? AppTheme.textHotIndex : AppTheme.iconDefault
            hoverGlyphColor: row.loved ? AppTheme.textHotIndex : AppTheme.accent
            onTapped: row.loveTapped()
        }
    }

    Text {
        objectName: "albumName"
        x: row.albumHoverX >= 0 && row.hovered ? row.albumHoverX : row.albumX
        // Never running into the duration, even moved aside for the buttons.
        width: Math.max(0, Math.min(row.albumWidth, durationText.x - x - 10))
        anchors.verticalCenter: parent.verticalCenter
        text: row.song.album_name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: "黑体"
        font.pixelSize: 14
        color: row.albumColor
        Behavior on x { NumberAnimation { duration: AppTheme.animFast } }
    }

    Text {
        id: durationText
        objectName: "durationText"
        x: row.durationX >= 0 ? row.durationX : row.width - row.windowWidth * 0.05 - width
        anchors.verticalCenter: parent.verticalCenter
        text: row.song.duration
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
}
