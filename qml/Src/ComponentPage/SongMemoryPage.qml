// A page listing songs the player remembers (the favourites, the history): the head with its filter, the rows with
// the play queue page's actions, and a notice while there is nothing to list.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "SongMemory.js" as SongMemory
import KorvelMusic

Rectangle {
    id: page

    required property string title
    required property string emptyText
    required property string playAllToast
    // The remembered list (a SongList of the play queue), or null without one.
    property var list: null
    property bool offersPlayNext: false
    // Where these songs are kept, said in the head.
    property string where: ""
    default property alias headerButtons: header.buttons

    property var queue: Player.playlistmanager
    property var room: Player.websocket
    readonly property var favourites: queue && queue.favourites ? queue.favourites : null
    readonly property real windowWidth: Window.width
    readonly property alias songList: songList
    readonly property alias header: header
    readonly property alias actions: actions

    color: AppTheme.bgContent

    SongActions {
        id: actions
        queue: page.queue
        room: page.room
    }

    function playAll() {
        const songs = SongMemory.filtered(list ? list.songs : [], header.filterText)
        actions.playAll(songs.map(row => SongMemory.catalogueSong(row.song)), playAllToast)
    }

    SongListHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        where: page.where
        count: page.list ? page.list.count : 0
        windowWidth: page.windowWidth
        filterPlaceholder: qsTr("搜索%1").arg(page.title)
        // The room's queue is the room's: nothing here replaces it.
        offersPlayAll: !actions.togetherMode
        onPlayAllTapped: page.playAll()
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
        model: SongMemory.filtered(page.list ? page.list.songs : [], header.filterText)
        ScrollBar.vertical: ScrollBar {}

        delegate: SongRow {
            required property var modelData

            objectName: "songRow" + modelData.position
            width: songList.width
            song: modelData.song
            position: modelData.position
            current: !actions.togetherMode && song.songhash === actions.currentSonghash
            togetherMode: actions.togetherMode
            loved: page.favourites ? SongMemory.isLoved(page.favourites.hashes, song.songhash) : false
            offersPlayNext: page.offersPlayNext
            windowWidth: page.windowWidth
            onPlayTapped: actions.playNow(SongMemory.catalogueSong(song))
            onPlayNextTapped: actions.playNext(SongMemory.catalogueSong(song))
            onLoveTapped: SongMemory.toggleLove(page.favourites, song)
            onAddToRoomTapped: actions.addToRoom(SongMemory.catalogueSong(song))
        }
    }

    Text {
        objectName: "emptyNotice"
        anchors.centerIn: songList
        visible: songList.count === 0
        text: page.list && page.list.count > 0 ? qsTr("没有符合的歌曲") : page.emptyText
        font.family: "黑体"
        font.pixelSize: 16
        color: AppTheme.textMuted
    }
}
