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

    function queueOrder() {
        return playlistmanager.playlist.map(s => s.songhash).join(" ")
    }

    // Presses the row at `from`, drags it in small steps over the middle of the row at `to` and lets go there.
    function dragRow(from, to, checkWhileDragging) {
        const start = row(from)
        const target = row(to)
        const x = 150
        const startY = start.height / 2
        const endY = target.mapToItem(start, 0, target.height / 2).y
        mousePress(start, x, startY)
        const steps = 8
        for (let i = 1; i <= steps; ++i)
            mouseMove(start, x, startY + (endY - startY) * i / steps, -1, Qt.LeftButton)
        if (checkWhileDragging)
            checkWhileDragging()
        mouseRelease(start, x, endY)
    }

    function test_draggingARowMovesItsSong_data() {
        return [
            { tag: "down past the current song", from: 0, to: 3, current: 1,
              order: "hash2 hash3 hash4 hash1 hash5", currentAfter: 0 },
            { tag: "the current song up", from: 3, to: 0, current: 3,
              order: "hash4 hash1 hash2 hash3 hash5", currentAfter: 0 },
            { tag: "the current song down", from: 1, to: 4, current: 1,
              order: "hash1 hash3 hash4 hash5 hash2", currentAfter: 4 },
            { tag: "up before the current song", from: 4, to: 1, current: 2,
              order: "hash1 hash5 hash2 hash3 hash4", currentAfter: 3 }
        ]
    }

    function test_draggingARowMovesItsSong(data) {
        queueSongs(5)
        hover(row(data.current))
        mouseClick(findChild(row(data.current), "playButton"))
        tryCompare(playlistmanager, "currentIndex", data.current)
        const currentHash = playlistmanager.currentSonghash
        dragRow(data.from, data.to, function () {
            compare(page.dragFrom, data.from)
            compare(page.dropRow, data.to)
            const marker = findChild(page, "dropMarker")
            verify(marker.visible, "the place it would land is shown")
            const target = row(data.to)
            const edge = data.to > data.from ? target.y + target.height : target.y
            verify(Math.abs(marker.y + 1 - edge) <= page.songList.spacing
                   || marker.y === page.songList.contentY, marker.y + " by " + edge)
            // The user sees it: the accent line is drawn there, over the gap between the rows.
            const shot = grabImage(page.songList)
            const seen = shot.pixel(page.songList.width / 2, marker.y - page.songList.contentY + 1)
            verify(Qt.colorEqual(seen, AppTheme.accent), seen + " where the line is")
            compare(queueOrder(), "hash1 hash2 hash3 hash4 hash5", "nothing moves before the row is let go")
        })
        tryCompare(page.songList, "count", 5)
        compare(queueOrder(), data.order)
        compare(playlistmanager.currentIndex, data.currentAfter)
        compare(playlistmanager.currentSonghash, currentHash, "the song that plays stays current")
        tryVerify(() => row(data.currentAfter).current)
        compare(findChild(row(data.currentAfter), "playingMarker").visible, true)
        compare(row(data.to).song.songhash, "hash" + (data.from + 1))
        compare(findChild(page, "dropMarker").visible, false)
        compare(page.dragFrom, -1)
    }

    // A press that barely moves is a click: it chooses the row and moves nothing; with a filter rows stay put.
    function test_rowsStayWithoutADrag() {
        queueSongs(4)
        const second = row(1)
        mousePress(second, 150, 20)
        mouseMove(second, 151, 21, -1, Qt.LeftButton)
        mouseRelease(second, 151, 21)
        compare(queueOrder(), "hash1 hash2 hash3 hash4")
        compare(page.selectedHashes, ["hash2"])

        findChild(page, "filterField").text = "歌曲"
        compare(page.songList.count, 4)
        dragRow(0, 2, function () { compare(page.dragFrom, -1) })
        compare(queueOrder(), "hash1 hash2 hash3 hash4")
    }

    // Clicks as in a file manager: a click chooses one row, Ctrl adds or takes away one, Shift a run from the last
    // click. "移除" shows while rows are chosen and takes them out of the queue.
    function test_chosenRowsAreRemoved_data() {
        const none = Qt.NoModifier, ctrl = Qt.ControlModifier, shift = Qt.ShiftModifier
        return [
            { tag: "a click", clicks: [[1, none]], chosen: "hash2", left: "hash1 hash3 hash4 hash5 hash6" },
            { tag: "a second click", clicks: [[1, none], [3, none]], chosen: "hash4",
              left: "hash1 hash2 hash3 hash5 hash6" },
            { tag: "ctrl adds", clicks: [[1, none], [3, ctrl], [5, ctrl]], chosen: "hash2 hash4 hash6",
              left: "hash1 hash3 hash5" },
            { tag: "ctrl takes away", clicks: [[1, none], [3, ctrl], [1, ctrl]], chosen: "hash4",
              left: "hash1 hash2 hash3 hash5 hash6" },
            { tag: "shift down", clicks: [[1, none], [3, shift]], chosen: "hash2 hash3 hash4",
              left: "hash1 hash5 hash6" },
            { tag: "shift up", clicks: [[4, none], [1, shift]], chosen: "hash2 hash3 hash4 hash5",
              left: "hash1 hash6" },
            { tag: "shift from the last click", clicks: [[0, none], [2, shift], [5, shift]],
              chosen: "hash1 hash2 hash3 hash4 hash5 hash6", left: "" },
            { tag: "ctrl shift adds a run", clicks: [[0, none], [3, ctrl], [5, ctrl | shift]],
              chosen: "hash1 hash4 hash5 hash6", left: "hash2 hash3" }
        ]
    }

    function test_chosenRowsAreRemoved(data) {
        queueSongs(6)
        const removeButton = findChild(page, "removeButton")
        compare(removeButton.visible, false, "nothing chosen, nothing to remove")
        for (const click of data.clicks)
            mouseClick(row(click[0]), 150, 20, Qt.LeftButton, click[1])
        compare(page.selectedHashes.slice().sort().join(" "), data.chosen)
        for (let i = 0; i < 6; ++i)
            compare(row(i).selected, data.chosen.split(" ").indexOf("hash" + (i + 1)) >= 0, "row " + i)
        verify(removeButton.visible)
        mouseClick(removeButton)
        compare(queueOrder(), data.left)
        compare(findChild(page, "songCount").text, "共" + page.songList.count + "首")
        compare(page.selectedHashes, [])
        compare(removeButton.visible, false)
    }

    // The current song among the chosen ones: the song after them becomes current, its row marked; Delete does what
    // "移除" does.
    function test_removingTheCurrentSongGoesOn() {
        queueSongs(5)
        hover(row(1))
        mouseClick(findChild(row(1), "playButton"))
        tryCompare(playlistmanager, "currentIndex", 1)
        mouseClick(row(1), 150, 20)
        mouseClick(row(2), 150, 20, Qt.LeftButton, Qt.ShiftModifier)
        keyClick(Qt.Key_Delete)
        compare(queueOrder(), "hash1 hash4 hash5")
        tryCompare(playlistmanager, "currentSonghash", "hash4")
        compare(playlistmanager.currentIndex, 1)
        tryVerify(() => row(1).current)
        compare(findChild(row(1), "playingMarker").visible, true)
    }

    function test_doubleClickPlaysTheRow() {
        queueSongs(3)
        mouseDoubleClickSequence(row(2), 150, 20)
        tryCompare(playlistmanager, "currentIndex", 2)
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
