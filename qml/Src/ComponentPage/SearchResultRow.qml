// One song of the search results: number, cover, title and singer, the actions while hovered, album and duration.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "CatalogueText.js" as CatalogueText
import "../BasicConfig/SongText.js" as SongText

Rectangle {
    id: row

    required property var modelData
    readonly property var song: SongText.songRecord(modelData)
    required property int index
    required property real windowWidth
    required property bool togetherMode
    required property bool roomConnected
    property bool loved: false
    readonly property bool hovered: pointer.hovered

    signal playNowTapped()
    signal loveTapped()
    signal addToQueueTapped()
    signal addToRoomTapped()
    Accessible.role: Accessible.ListItem
    Accessible.name: qsTr("%1 - %2").arg(song.title).arg(song.singername)

    component ActionButton: CircleButton {
        property bool accentWhileHovered: false
        width: 32
        height: 32
        glyphSize: 16
        glyphColor: accentWhileHovered && hovered ? AppTheme.accent : AppTheme.iconDefault
        hoverColor: AppTheme.iconButtonHover
    }

    objectName: "resultRow" + index
    height: songGroup.height + 25
    radius: 5
    color: hovered ? AppTheme.bgCardHover : "transparent"
    opacity: 0
    Component.onCompleted: fadeIn.start()

    NumberAnimation {
        id: fadeIn
        target: row
        property: "opacity"
        to: 1
        duration: 350
        easing.type: Easing.OutCubic
    }

    // A handler rather than a mouse area: the row stays hovered while its own buttons are, and they show their hover.
    HoverHandler {
        id: pointer
    }

    Row {
        id: songGroup
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 15

        Text {
            objectName: "rowNumber"
            anchors.verticalCenter: parent.verticalCenter
            text: SongText.rowNumber(row.index)
            font.pixelSize: 16
            color: AppTheme.textMuted
        }
        Image {
            width: 45
            height: 45
            anchors.verticalCenter: parent.verticalCenter
            source: row.song.union_cover
            sourceSize.width: 90
            sourceSize.height: 90
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            mipmap: true
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Text {
                objectName: "songTitle"
                width: row.windowWidth * 0.19
                text: row.song.title
                font.family: "黑体"
                font.pixelSize: 13
                color: AppTheme.textPrimary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                width: row.windowWidth * 0.19
                text: row.song.singername
                font.family: "黑体"
                font.pixelSize: 11
                color: AppTheme.textMuted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Row {
        objectName: "actionButtons"
        x: row.windowWidth * 0.28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        visible: row.hovered

        ActionButton {
            objectName: "playNowButton"
            visible: !row.togetherMode
            glyph: "qrc:/image/playnow.png"
            onTapped: row.playNowTapped()
        }
        ActionButton {
            objectName: "addToQueueButton"
            visible: !row.togetherMode
            glyph: "qrc:/image/addplaylist.png"
            onTapped: row.addToQueueTapped()
        }
        ActionButton {
            objectName: "addToRoomButton"
            visible: row.roomConnected || row.togetherMode
            glyph: "qrc:/image/yinle.png"
            accentWhileHovered: true
            onTapped: row.addToRoomTapped()
        }
        ActionButton {
            objectName: "favouriteButton"
            glyph: row.loved ? "qrc:/image/loved.png" : "qrc:/image/addlove.png"
            accentWhileHovered: true
            // A red that stands out on the light theme's white as well as on the dark background.
            glyphColor: row.loved ? AppTheme.textHotIndex : hovered ? AppTheme.accent : AppTheme.iconDefault
            onTapped: row.loveTapped()
        }
    }

    Text {
        objectName: "albumName"
        x: row.windowWidth * (row.hovered ? 0.48 : 0.40)
        anchors.verticalCenter: parent.verticalCenter
        // Never running into the duration, even moved aside for the buttons.
        width: Math.max(0, Math.min(row.windowWidth * 0.28, duration.x - x - 10))
        text: row.song.album_name
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.textMuted
        maximumLineCount: 1
        elide: Text.ElideRight
        Behavior on x { NumberAnimation { duration: AppTheme.animFast } }
    }

    Text {
        id: duration
        anchors.right: parent.right
        anchors.rightMargin: row.windowWidth * 0.05
        anchors.verticalCenter: parent.verticalCenter
        text: row.song.duration
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.textMuted
    }
}
