// What a catalogue page does with a song map ("songname", "songhash", "singername", "union_cover", "album_name",
// "duration"): play it, queue it, or in together mode hand it to the listen-together room. Pages hold one each.
import QtQuick
import "../BasicConfig"
import "SongMemory.js" as SongMemory
import KorvelMusic

QtObject {
    // The start-up's objects; tests hand in their own.
    property var queue: Player.playlistmanager
    property var room: Player.websocket
    readonly property bool togetherMode: queue !== null && queue.type === 1
    readonly property bool roomConnected: room !== null && room.connected === true
    // Rows and cards compare their "songhash" with this to mark the playing song.
    readonly property string currentSonghash: queue ? queue.currentSonghash : ""
    // Rows show a filled heart for these.
    readonly property var favourites: queue && queue.favourites ? queue.favourites : null
    readonly property var lovedHashes: favourites ? favourites.hashes : []

    // The heart of a row: loves the song or stops loving it; also in together mode, where it stays on this player.
    function toggleLove(song) {
        return SongMemory.toggleLove(favourites, song)
    }

    function playNow(song) {
        if (!queue)
            return
        queue.addandplay(song.songname, song.songhash, song.singername, song.union_cover, song.album_name,
                         song.duration)
        BasicConfig.emitSongAdded(qsTr("正在播放: %1").arg(song.songname))
    }

    function playNext(song) {
        if (!queue)
            return
        queue.addSongNext(song.songname, song.songhash, song.singername, song.union_cover, song.album_name,
                          song.duration)
        BasicConfig.emitSongAdded(qsTr("已添加到下一首: %1").arg(song.songname))
    }

    function addToQueue(song) {
        if (!queue)
            return
        queue.addSong(song.songname, song.songhash, song.singername, song.union_cover, song.album_name,
                      song.duration)
        BasicConfig.emitSongAdded()
    }

    // The room reports the outcome itself, so no song toast here.
    function addToRoom(song) {
        if (room)
            room.addSongToTogether(song.songname, song.songhash, song.singername, song.album_name, song.duration,
                                   song.union_cover)
    }

    // A song picked on a page: played here, or offered to the room in together mode.
    function pick(song) {
        if (togetherMode)
            addToRoom(song)
        else
            playNow(song)
    }

    // Replaces the queue with the songs at once (one change, one save) and plays the first; an empty list changes
    // nothing.
    function playAll(songs, toastText) {
        if (!queue || !songs || songs.length === 0 || !queue.playAll(songs))
            return false
        BasicConfig.emitSongAdded(toastText)
        return true
    }
}
