import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/BasicConfig/Contrast.js" as Contrast

// The play queue page over the real play queue, and in together mode. The page sits in a visible item beside the
// test case (which is never visible itself), so that hovering reaches its rows.
Item {
    id: stage
    width: 1057
    height: 592

TestCase {
    id: testCase
    name: "PlayQueuePage"
    when: windowShown

    // Stands in for the room client: records the songs added to the room.
    component RecordingRoom: QtObject {
        property var added: []
        function addSongToTogether(songname, songhash, singername, albumname, duration, coverurl) {
            added.push([songname, songhash, singername, albumname, duration, coverurl])
        }
    }

    // A play queue in together mode: the page lists the normal queue and counts the together queue.
    component TogetherQueue: QtObject {
        property int type: 1
        property int currentIndex: 0
        property int playlistcount: 7
        property var playlist: []
        property var favourites: playlistmanager.favourites
    }

    Component { id: pageComponent; Loader { source: "qrc:/Src/ComponentPage/LocalMusic.qml"; anchors.fill: parent } }
    Component { id: recordingRoom; RecordingRoom {} }
    Component { id: togetherQueue; TogetherQueue {} }

    property var page: null

    function song(n) {
        return { title: "歌曲" + n, songhash: "hash" + n, singername: "歌手" + n, union_cover: "qrc:/image/touxi.jpg",
                 album_name: "专辑" + n, duration: "03:0" + (n % 10) }
    }

    function queueSongs(count) {
        for (let n = 1; n <= count; ++n) {
            const s = song(n)
            playlistmanager.addSong(s.title, s.songhash, s.singername, s.union_cover, s.album_name, s.duration)
        }
    }

    function init() {
        playlistmanager.clearPlaylist()
        page = createTemporaryObject(pageComponent, stage).item
        verify(page)
        compare(page.objectName, "LocalMusic")
    }

    function row(index) {
        page.songList.positionViewAtIndex(index, ListView.Contain)
        return page.songList.itemAtIndex(index)
    }

    function visibleButtons(rowItem) {
        return ["playButton", "favouriteButton", "addToRoomButton"].filter(name => findChild(rowItem, name).visible)
    }

    function hover(rowItem) {
        mouseMove(rowItem, 300, rowItem.height / 2)
        tryVerify(() => rowItem.hovered)
    }

    function test_emptyQueue() {
        compare(findChild(page, "songCount").text, "共0首")
        compare(page.songList.count, 0)
    }

    function test_rowsFollowTheQueue() {
        queueSongs(11)
        compare(findChild(page, "songCount").text, "共11首")
        compare(page.songList.count, 11)
        compare(findChild(row(0), "rowNumber").text, "01")
        compare(findChild(row(8), "rowNumber").text, "09")
        compare(findChild(row(9), "rowNumber").text, "10")
        compare(findChild(row(10), "rowNumber").text, "11")
        compare(row(2).song.title, "歌曲3")
        compare(row(2).song.album_name, "专辑3")

        playlistmanager.removeSong(0)
        compare(page.songList.count, 10)
        compare(row(0).song.title, "歌曲2")
    }

    function test_hoveredRowOffersPlayAndFavourite() {
        queueSongs(3)
        const second = row(1)
        compare(visibleButtons(second), [], "no buttons until hovered")
        hover(second)
        compare(visibleButtons(second), ["playButton", "favouriteButton"])
    }

    function test_heartLovesTheRowSong() {
        queueSongs(2)
        const second = row(1)
        hover(second)
        const heart = findChild(second, "favouriteButton")
        compare(heart.glyph, "qrc:/image/addlove.png")
        mouseClick(heart)
        compare(playlistmanager.favourites.hashes[0], "hash2")
        compare(second.loved, true)
        compare(heart.glyph, "qrc:/image/loved.png")
        mouseClick(heart)
        compare(playlistmanager.favourites.hashes.indexOf("hash2"), -1)
        compare(second.loved, false)
    }

    function test_filterNarrowsTheRowsAndKeepsTheirPlaces() {
        queueSongs(12)
        const field = findChild(page, "filterField")
        field.text = "歌曲1"
        compare(page.songList.count, 4, "歌曲1, 歌曲10, 歌曲11, 歌曲12")
        compare(findChild(row(1), "rowNumber").text, "10")
        hover(row(1))
        mouseClick(findChild(row(1), "playButton"))
        tryCompare(playlistmanager, "currentIndex", 9)
        field.text = "专辑12"
        compare(page.songList.count, 1)
        field.text = "没有"
        compare(page.songList.count, 0)
        field.text = ""
        compare(page.songList.count, 12)
    }

    function cleanup() {
        playlistmanager.favourites.clear()
    }

    function test_playingARowMarksItCurrent() {
        queueSongs(3)
        const third = row(2)
        hover(third)
        mouseClick(findChild(third, "playButton"))
        tryCompare(playlistmanager, "currentIndex", 2)
        compare(page.currentRow, 2)
        compare(third.current, true)
        compare(findChild(third, "rowNumber").visible, false)
        compare(findChild(third, "playingMarker").visible, true)
        compare(findChild(row(0), "playingMarker").visible, false)
        compare(visibleButtons(third), [], "the current row shows no buttons, even hovered")
    }

    function test_togetherMode() {
        queueSongs(3)
        const room = createTemporaryObject(recordingRoom, testCase)
        const together = createTemporaryObject(togetherQueue, testCase)
        together.playlist = playlistmanager.playlist
        page.queue = together
        page.room = room

        compare(findChild(page, "songCount").text, "共7首", "counts the together queue")
        compare(page.songList.count, 3, "lists the normal queue")
        compare(page.currentRow, -1)
        compare(row(0).current, false, "no row is current in together mode")
        compare(findChild(row(0), "rowNumber").visible, true)

        const first = row(0)
        hover(first)
        compare(visibleButtons(first), ["favouriteButton", "addToRoomButton"])
        mouseClick(findChild(first, "addToRoomButton"))
        compare(room.added.length, 1)
        compare(room.added[0], ["歌曲1", "hash1", "歌手1", "专辑1", "03:01", "qrc:/image/touxi.jpg"])
        // The heart keeps the song on this player; the room hears nothing of it.
        mouseClick(findChild(first, "favouriteButton"))
        verify(playlistmanager.favourites.hashes.indexOf("hash1") >= 0)
        compare(room.added.length, 1)
        playlistmanager.favourites.remove("hash1")
    }

    function test_glyphsAndFilterTextStandOutInBothThemes_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_glyphsAndFilterTextStandOutInBothThemes(data) {
        const wasDark = AppTheme.isDark
        AppTheme.isDark = data.dark
        try {
            queueSongs(2)
            const second = row(1)
            hover(second)
            const tinted = {
                refresh: findChild(findChild(page, "refreshButton"), "glyph"),
                play: findChild(findChild(second, "playButton"), "glyph"),
                favourite: findChild(findChild(second, "favouriteButton"), "glyph"),
                filterText: findChild(page, "filterField")
            }
            for (const name in tinted) {
                const colour = tinted[name].color
                verify(Contrast.ratio(colour, AppTheme.bgContent) >= 3, name + " " + colour + " on " + AppTheme.bgContent)
            }
        } finally {
            AppTheme.isDark = wasDark
        }
    }
}
}
