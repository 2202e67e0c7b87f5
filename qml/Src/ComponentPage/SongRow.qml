// One song of a song list (the play queue, the favourites, the history, a playlist of the user's, the search results,
// a catalogue playlist): number (the playing marker on the current row), cover, title and singer, while hovered the
// row's actions, album and duration.
// The song is read by the song record's field names. A list places the columns for its own page and chooses which
// actions its rows offer.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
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
    // The number's cell (0: as wide as the number), its text, and whether the current row shows the playing marker
    // in its place; the cover's size and the radius of its corners.
    property real numberWidth: 25
    property string numberText: SongText.rowNumber(position)
    property bool numberCentred: false
    property int numberPixelSize: 16
    property color numberColor: AppTheme.textMuted
    property bool marksCurrent: true
    property int coverSize: 40
    property real coverRadius: 0
    property bool coverMipmap: false
    // The first columns' place and spacing, and the singer's line: in the playing colour on the current row or not.
    property real groupX: 20
    property real groupSpacing: 15
    property real textSpacing: 5
    property bool singerFollowsCurrent: true
    // The background while hovered (and on the current row, unless a list does not mark it there).
    property color hoverColor: AppTheme.bgCardHover
    property int colorDuration: AppTheme.animFast
    property bool currentRowMarked: true
    // The columns: the title and singer's width, the album's place and width, and the duration's place (right-aligned
    // at 5 % of the window from the row's right edge unless a list gives it one).
    property real titleWidth: windowWidth * 0.19
    property real albumX: windowWidth * 0.40
    property real albumWidth: windowWidth * 0.28
    property real durationX: -1
    property int durationPixelSize: 14
    // The duration gives its place to the actions while the row is hovered.
    property bool durationHidesWhileHovered: false
    property bool showsAlbum: true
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
    // Labelled buttons ("立即播放", "下一首播放", "添加到一起听") in place of the glyph buttons, and the actions shown on
    // the current row as well.
    property bool labelledActions: false
    property bool actionsOnCurrent: false
    // The row fades in once made, as a list that arrives all at once shows.
    property bool fadesIn: false
    // Where the title column ends, for a list that places its columns after it.
    readonly property real textEnd: songGroup.x + songGroup.width
    // Chosen for an action on several rows (the play queue's 移除).
    property bool selected: false
    readonly property bool hovered: rowHover.hovered
    readonly property bool showActions: hovered && (actionsOnCurrent || !current)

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
                    : hovered || (current && currentRowMarked) ? hoverColor : AppTheme.transparentOf(hoverColor)
    Behavior on color { ColorAnimation { duration: row.colorDuration } }

    // A handler rather than a mouse area: the row stays hovered while its own buttons are, and they show their hover.
    HoverHandler {
        id: rowHover
    }

    Row {
        id: songGroup
        x: row.groupX
        anchors.verticalCenter: parent.verticalCenter
        spacing: row.groupSpacing

        Item {
            width: row.numberWidth > 0 ? row.numberWidth : numberText.implicitWidth
            height: 25
            anchors.verticalCenter: parent.verticalCenter

            Text {
                id: numberText
                objectName: "rowNumber"
                anchors.centerIn: parent
                // Left-aligned in its cell unless centred.
                width: row.numberWidth > 0 ? row.numberWidth : implicitWidth
                horizontalAlignment: row.numberCentred ? Text.AlignHCenter : Text.AlignLeft
                visible: !(row.current && row.marksCurrent)
                text: row.numberText
                font.family: row.numberCentred ? "黑体" : font.family
                font.pixelSize: row.numberPixelSize
                color: row.numberColor
            }
            PlayingMarker {
                objectName: "playingMarker"
                anchors.fill: parent
                shown: row.current && row.marksCurrent
            }
        }

        Item {
            width: row.coverSize
            height: row.coverSize
            anchors.verticalCenter: parent.verticalCenter

            Image {
                anchors.fill: parent
                visible: row.coverRadius <= 0
                source: visible ? row.song.union_cover : ""
                sourceSize.width: row.coverSize * 2
                sourceSize.height: row.coverSize * 2
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                mipmap: row.coverMipmap
            }
            RoundCover {
                anchors.fill: parent
                visible: row.coverRadius > 0
                radius: row.coverRadius
                source: visible ? row.song.union_cover : ""
                sourceSize: Qt.size(row.coverSize * 2, row.coverSize * 2)
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: row.textSpacing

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
                color: row.current && row.singerFollowsCurrent ? AppTheme.accentPlaying : AppTheme.textMuted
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
            objectName: row.labelledActions ? "" : "playButton"
            visible: !row.togetherMode && !row.labelledActions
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
            objectName: row.labelledActions ? "" : "playNextButton"
            visible: !row.togetherMode && row.offersPlayNext && !row.labelledActions
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/nextplay.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: AppTheme.songGlyphHover
            onTapped: row.playNextTapped()
        }
        GlyphButton {
            objectName: row.labelledActions ? "" : "addToRoomButton"
            visible: row.offersAddToRoom && !row.labelledActions
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/yinle.png"
            glyphSize: row.actionGlyphSize
            hoverGlyphColor: AppTheme.accent
            onTapped: row.addToRoomTapped()
        }
        AccentButton {
            objectName: row.labelledActions ? "playNowButton" : ""
            visible: row.labelledActions && !row.togetherMode
            width: 66
            height: 26
            radius: height / 2
            idleColor: AppTheme.songPlayFill
            hoverColor: AppTheme.songPlayFillHover
            colorDuration: 100
            text: qsTr("立即播放")
            font.pixelSize: 10
            onTapped: row.playTapped()
        }
        AccentButton {
            objectName: row.labelledActions ? "playNextButton" : ""
            visible: row.labelledActions && !row.togetherMode && row.offersPlayNext
            width: 76
            height: 26
            radius: height / 2
            idleColor: AppTheme.transparentOf(AppTheme.bgNavHover)
            hoverColor: AppTheme.bgNavHover
            text: qsTr("下一首播放")
            font.pixelSize: 10
            textColor: AppTheme.textPrimary
            border.width: 1
            border.color: AppTheme.textMuted
            onTapped: row.playNextTapped()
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
        AccentButton {
            objectName: row.labelledActions ? "addToRoomButton" : ""
            visible: row.labelledActions && row.offersAddToRoom
            width: 80
            height: 26
            radius: height / 2
            idleColor: AppTheme.songPlayFill
            hoverColor: AppTheme.songPlayFillHover
            colorDuration: 100
            text: qsTr("添加到一起听")
            font.pixelSize: 10
            onTapped: row.addToRoomTapped()
        }
    }

    Text {
        objectName: "albumName"
        visible: row.showsAlbum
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
        visible: !(row.durationHidesWhileHovered && row.hovered)
        text: row.song.duration
        font.family: "黑体"
        font.pixelSize: row.durationPixelSize
        color: AppTheme.textMuted
    }
}
