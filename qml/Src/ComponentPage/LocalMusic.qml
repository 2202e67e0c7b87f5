// The play queue page: the normal queue with the current song marked; plays a row, loves it, or adds it to the room
// in together mode. The filter box narrows the rows to the songs whose title, singer or album holds its text.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "SongMemory.js" as SongMemory
import KorvelMusic

Rectangle {
    id: page

    objectName: "LocalMusic"
    color: "transparent"

    property var queue: Player.playlistmanager
    property var room: Player.websocket
    readonly property var favourites: queue && queue.favourites ? queue.favourites : null
    readonly property bool togetherMode: queue !== null && queue.type === 1
    // In together mode no row is current: the list shows the normal queue, the index belongs to the together one.
    readonly property int currentRow: queue !== null && !togetherMode ? queue.currentIndex : -1
    readonly property real windowWidth: Window.width
    readonly property alias songList: songList
    readonly property alias header: header

    SongListHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("播放列表")
        count: page.queue ? page.queue.playlistcount : 0
        windowWidth: page.windowWidth
        filterPlaceholder: qsTr("搜索播放列表")

        GlyphButton {
            objectName: "refreshButton"
            width: 34
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            glyph: "qrc:/image/shuaxin.png"
            glyphSize: 18
        }
    }

    ListView {
        id: songList
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: SongMemory.filtered(page.queue ? page.queue.playlist : [], header.filterText)
        ScrollBar.vertical: ScrollBar {}

        delegate: SongRow {
            required property var modelData

            objectName: "queueRow" + modelData.position
            width: songList.width
            song: modelData.song
            position: modelData.position
            current: position === page.currentRow
            togetherMode: page.togetherMode
            loved: page.favourites ? SongMemory.isLoved(page.favourites.hashes, song.songhash) : false
            windowWidth: page.windowWidth
            onPlayTapped: page.queue.playSongbyindex(position)
            onLoveTapped: SongMemory.toggleLove(page.favourites, song)
            onAddToRoomTapped: {
                if (page.room)
                    page.room.addSongToTogether(song.title, song.songhash, song.singername, song.album_name,
                                                song.duration, song.union_cover)
            }
        }
    }
}
