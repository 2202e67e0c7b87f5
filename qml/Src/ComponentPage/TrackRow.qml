// One track of a playlist: number or "♪", cover, title and singer, and while hovered the play actions (in together
// mode the room action) in place of the duration.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "../BasicConfig/SongText.js" as SongText

Rectangle {
    id: row

    required property var modelData
    readonly property var song: SongText.songRecord(modelData)
    required property int index
    required property string currentSonghash
    required property bool togetherMode
    property bool loved: false
    readonly property bool hovered: pointer.hovered
    readonly property bool playing: song.songhash !== "" && song.songhash === currentSonghash

    signal playNowTapped()
    signal playNextTapped()
    signal addToRoomTapped()
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1 - %2").arg(song.title).arg(song.singername)
    signal loveTapped()

    objectName: "trackRow" + index
    height: 55
    radius: 8
    color: hovered ? AppTheme.bgCard : AppTheme.transparentOf(AppTheme.bgCard)
    Behavior on color { ColorAnimation { duration: 100 } }

    // A handler rather than a mouse area: the row stays hovered while its own buttons are, and they show their hover.
    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        Text {
            objectName: "trackNumber"
            width: 30
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: row.playing ? "♪" : String(row.index + 1)
            font.family: "黑体"
            font.pixelSize: 13
            color: row.playing ? AppTheme.accentPlaying : AppTheme.textMuted
        }

        RoundCover {
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            radius: 6
            source: row.song.union_cover
            sourceSize: Qt.size(80, 80)
        }

        Column {
            // Leaves room for the action buttons inside the row.
            width: row.width - 312
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                objectName: "trackTitle"
                width: parent.width
                text: row.song.title
                font.family: "黑体"
                font.pixelSize: 13
                color: row.playing ? AppTheme.accentPlaying : AppTheme.textPrimary
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: row.song.singername
                font.family: "黑体"
                font.pixelSize: 11
                color: AppTheme.textMuted
                elide: Text.ElideRight
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            visible: row.hovered

            AccentButton {
                objectName: "playNowButton"
                visible: !row.togetherMode
                width: 66
                height: 26
                radius: height / 2
                idleColor: AppTheme.songPlayFill
                hoverColor: AppTheme.songPlayFillHover
                colorDuration: 100
                text: qsTr("立即播放")
                font.pixelSize: 10
                onTapped: row.playNowTapped()
            }
            AccentButton {
                objectName: "playNextButton"
                visible: !row.togetherMode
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
            CircleButton {
                objectName: "favouriteButton"
                width: 26
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                hoverColor: AppTheme.iconButtonHover
                glyph: row.loved ? "qrc:/image/loved.png" : "qrc:/image/addlove.png"
                glyphSize: 14
                // A red that stands out on the light theme's white as well as on the dark background.
                glyphColor: row.loved ? AppTheme.textHotIndex : hovered ? AppTheme.accent : AppTheme.iconDefault
                onTapped: row.loveTapped()
            }
            AccentButton {
                objectName: "addToRoomButton"
                visible: row.togetherMode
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
            objectName: "trackDuration"
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.hovered
            text: row.song.duration
            font.family: "黑体"
            font.pixelSize: 11
            color: AppTheme.textMuted
        }
    }
}
