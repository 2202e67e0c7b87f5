// One song of a song list (the play queue, the favourites, the history, a playlist of the user's, the search results,
// a catalogue playlist, the room's list): number (the playing marker on the current row), cover, title and singer,
// while hovered the row's actions, album and duration.
// The song is read by the song record's field names. A list places the columns for its own page and chooses which
// actions its rows offer. Its texts are shown as plain text: a room's songs are named by other members.
pragma ComponentBehavior: Bound
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "../BasicConfig/SongText.js" as SongText

Rectangle {
    id: row

    // "title", "songhash", "singername", "union_cover", "album_name", "duration"; in a room's list "added_by_avatar".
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
    // The room's own edits of its list: play now, move up, remove (for every member alike).
    property bool offersRoomEdits: false
    // The number's cell (0: as wide as the number), its text, and whether the current row shows the playing marker
    // in its place; the cover's size and the radius of its corners.
    property real numberWidth: 25
    property string numberText: SongText.rowNumber(position)
    property bool numberCentred: false
    property bool numberInSongFont: numberCentred
    property int numberPixelSize: 16
    property color numberColor: AppTheme.textMuted
    property bool marksCurrent: true
    // The marker's size (0: it fills the number's cell).
    property int markerSize: 0
    property int coverSize: 40
    property real coverRadius: 0
    property bool coverMipmap: false
    // The picture of a song without a cover ("": none), and whether the avatar of the member who added the song
    // stands at the cover's lower right corner.
    property string coverPlaceholder: ""
    property bool showsAdder: false
    // The first columns' place and spacing, and the singer's line: in the playing colour on the current row or not.
    property real groupX: 20
    property real groupSpacing: 15
    property real textSpacing: 5
    // Room between the cover and the title beyond the spacing.
    property real textIndent: 0
    property int titlePixelSize: 13
    property int singerPixelSize: 11
    property bool singerFollowsCurrent: true
    // The background while hovered (and on the current row, unless a list does not mark it there).
    property color hoverColor: AppTheme.bgCardHover
    property int colorDuration: AppTheme.animFast
    property bool currentRowMarked: true
    // The columns: the title and singer's width, the album's place and width, and the duration's place (right-aligned
    // this far from the row's right edge, 5 % of the window unless a list says otherwise, or at durationX).
    property real titleWidth: windowWidth * 0.19
    property real albumX: windowWidth * 0.40
    property real albumWidth: windowWidth * 0.28
    property real durationX: -1
    property real durationRightMargin: windowWidth * 0.05
    property int durationPixelSize: 14
    property color durationColor: AppTheme.textMuted
    property bool durationInSongFont: true
    // The duration gives its place to the actions while the row is hovered.
    property bool durationHidesWhileHovered: false
    property bool showsAlbum: true
    property color albumColor: AppTheme.textPrimary
    // Where the album moves while the row is hovered, to make room for the actions (-1: it stays).
    property real albumHoverX: -1
    // The actions: at this place (-1: this far after the title column, or this far before the duration), and their
    // buttons' size, glyphs, spacing, tint and the tints of play, add-to-queue and the heart while hovered; how long
    // they take to fade in and out (0: at once).
    property real actionsX: -1
    property real actionsGap: 10
    property bool actionsBeforeDuration: false
    property int actionButtonSize: 30
    property int actionGlyphSize: 16
    property int actionSpacing: 8
    property color actionGlyphColor: AppTheme.iconDefault
    property color playHoverColor: AppTheme.songGlyphHover
    property color queueHoverColor: AppTheme.accent
    property color favouriteHoverColor: AppTheme.accent
    property int actionsFadeDuration: 0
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
    signal playInRoomTapped()
    signal moveUpTapped()
    signal removeTapped()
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
                font.family: row.numberInSongFont ? "黑体" : font.family
                font.pixelSize: row.numberPixelSize
                color: row.numberColor
            }
            PlayingMarker {
                objectName: "playingMarker"
                anchors.centerIn: parent
                width: row.markerSize > 0 ? row.markerSize : parent.width
                height: row.markerSize > 0 ? row.markerSize : parent.height
                shown: row.current && row.marksCurrent
            }
        }

        Item {
            id: coverBox
            readonly property string picture: SongText.coverAt(row.song.union_cover, row.coverSize * 2)
                                              || row.coverPlaceholder
            width: row.coverSize
            height: row.coverSize
            anchors.verticalCenter: parent.verticalCenter

            Image {
                anchors.fill: parent
                visible: row.coverRadius <= 0
                source: visible ? coverBox.picture : ""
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
                source: visible ? coverBox.picture : ""
                sourceSize: Qt.size(row.coverSize * 2, row.coverSize * 2)
            }
            // Who added the song: a small round avatar in a ring of the card colour.
            Rectangle {
                objectName: "adderBadge"
                visible: row.showsAdder && !!row.song.added_by_avatar
                width: 17
                height: 17
                radius: 8.5
                color: AppTheme.bgCard
                x: parent.width - 14
                y: parent.height - 14
                RoundAvatar {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    url: parent.visible ? row.song.added_by_avatar : ""
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: row.textIndent
            spacing: row.textSpacing

            Text {
                objectName: "rowTitle"
                width: row.titleWidth
                text: row.song.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "黑体"
                font.pixelSize: row.titlePixelSize
                color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
            }
            Text {
                objectName: "rowSinger"
                width: row.titleWidth
                text: row.song.singername
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "黑体"
                font.pixelSize: row.singerPixelSize
                color: row.current && row.singerFollowsCurrent ? AppTheme.accentPlaying : AppTheme.textMuted
            }
        }
    }

    Row {
        objectName: "actionButtons"
        x: row.actionsX >= 0 ? row.actionsX
                             : row.actionsBeforeDuration ? durationText.x - row.actionsGap - width
                                                         : row.textEnd + row.actionsGap
        anchors.verticalCenter: parent.verticalCenter
        spacing: row.actionSpacing
        opacity: row.showActions ? 1 : 0
        // Buttons that fade keep their place, faded out, so that a press at once after the pointer came lands.
        visible: row.actionsFadeDuration > 0 || opacity > 0
        Behavior on opacity {
            enabled: row.actionsFadeDuration > 0
            NumberAnimation { duration: row.actionsFadeDuration }
        }

        GlyphButton {
            objectName: row.labelledActions ? "" : "playButton"
            visible: !row.togetherMode && !row.labelledActions
            width: row.actionButtonSize
            height: row.actionButtonSize
            glyph: "qrc:/image/playnow.png"
            glyphSize: row.actionGlyphSize
            glyphColor: row.actionGlyphColor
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
            glyphColor: row.actionGlyphColor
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
            glyphColor: row.actionGlyphColor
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
            glyphColor: row.actionGlyphColor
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
            glyphColor: row.loved ? AppTheme.textHotIndex : row.actionGlyphColor
            hoverGlyphColor: row.loved ? AppTheme.textHotIndex : row.favouriteHoverColor
            onTapped: row.loveTapped()
        }
        Repeater {
            model: row.offersRoomEdits ? [
                { name: "roomPlayNowButton", glyph: "qrc:/image/playnow.png", tapped: "playInRoomTapped" },
                { name: "moveUpButton", glyph: "qrc:/image/upplay.png", tapped: "moveUpTapped" },
                { name: "removeButton", glyph: "qrc:/image/delete_line.png", tapped: "removeTapped" }
            ] : []
            GlyphButton {
                required property var modelData
                objectName: modelData.name
                width: row.actionButtonSize
                height: row.actionButtonSize
                glyph: modelData.glyph
                glyphSize: row.actionGlyphSize
                glyphColor: row.actionGlyphColor
                onTapped: row[modelData.tapped]()
            }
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
        textFormat: Text.PlainText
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
        x: row.durationX >= 0 ? row.durationX : row.width - row.durationRightMargin - width
        anchors.verticalCenter: parent.verticalCenter
        visible: !(row.durationHidesWhileHovered && row.hovered)
        text: row.song.duration
        textFormat: Text.PlainText
        font.family: row.durationInSongFont ? "黑体" : font.family
        font.pixelSize: row.durationPixelSize
        color: row.durationColor
    }
}
