import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/BasicConfig/Contrast.js" as Contrast

// The favourites page "本地收藏" and the history page "最近播放" over the real play queue: their rows, actions and
// filter, newest first, play-all and clearing. The history is filled by really playing two short songs to their end.
Item {
    id: stage
    width: 1057
    height: 592

TestCase {
    id: testCase
    name: "SongMemoryPages"
    when: windowShown

    Component { id: favouritesPage; Loader { source: "qrc:/Src/ComponentPage/MyfavoriteMusic.qml"; anchors.fill: parent } }
    Component { id: historyPage; Loader { source: "qrc:/Src/ComponentPage/RecentlyPlayed.qml"; anchors.fill: parent } }

    // Stands in for the play queue in together mode, with the real remembered lists.
    component TogetherQueue: QtObject {
        property int type: 1
        property string currentSonghash: ""
        property var favourites: playlistmanager.favourites
        property var history: playlistmanager.history
    }
    Component { id: togetherQueue; TogetherQueue {} }
    SignalSpy { id: indexSpy; target: playlistmanager; signalName: "currentIndexChanged" }

    function song(n) {
        return { title: "歌曲" + n, songhash: "fav" + n, singername: "歌手" + n, union_cover: "qrc:/image/touxi.jpg",
                 album_name: "专辑" + n, duration: "03:0" + n }
    }

    function love(n) {
        const s = song(n)
        playlistmanager.favourites.toggle(s.title, s.songhash, s.singername, s.union_cover, s.album_name, s.duration)
    }

    function open(component) {
        const page = createTemporaryObject(component, stage).item
        verify(page)
        return page
    }

    function row(page, index) {
        page.songList.positionViewAtIndex(index, ListView.Contain)
        return page.songList.itemAtIndex(index)
    }

    function titles(page) {
        const shown = []
        for (let i = 0; i < page.songList.count; ++i)
            shown.push(row(page, i).song.title)
        return shown
    }

    function hover(rowItem) {
        mouseMove(rowItem, 300, rowItem.height / 2)
        tryVerify(() => rowItem.hovered)
    }

    function visibleButtons(rowItem) {
        return ["playButton", "playNextButton", "favouriteButton", "addToRoomButton"]
            .filter(name => findChild(rowItem, name).visible)
    }

    function init() {
        playlistmanager.clearPlaylist()
        playlistmanager.favourites.clear()
    }

    // Runs first (cases run in name order): two songs of the test service played to their end.
    function test_0_historyFillsAsSongsEnd() {
        playlistmanager.history.clear()
        playlistmanager.addSong("第一首", "heard1", "歌手", "qrc:/image/touxi.jpg", "专辑", "00:04")
        playlistmanager.addSong("第二首", "heard2", "歌手", "qrc:/image/touxi.jpg", "专辑", "00:04")
        const page = open(historyPage)
        compare(page.objectName, "RecentlyPlayed")
        compare(findChild(page, "emptyNotice").text, "还没有播放记录")
        playlistmanager.playSongbyindex(0)
        tryCompare(page.songList, "count", 2, 30000)
        if (!playlistmanager.isPaused)
            playlistmanager.playstop()
        compare(titles(page), ["第二首", "第一首"])
        compare(findChild(page, "songCount").text, "共2首")
        compare(findChild(page, "emptyNotice").visible, false)
    }

    function test_favouritesNewestFirstWithCount() {
        const page = open(favouritesPage)
        compare(page.objectName, "MyfavoriteMusic")
        // Named apart from the account's playlist "我喜欢", and the head says where these songs are kept.
        compare(findChild(page, "pageTitle").text, "本地收藏")
        verify(findChild(page, "pageWhere").visible)
        verify(findChild(page, "pageWhere").text.indexOf("这台电脑") >= 0)
        compare(findChild(page, "songCount").text, "共0首")
        verify(findChild(page, "emptyNotice").visible)
        for (let n = 1; n <= 3; ++n)
            love(n)
        compare(findChild(page, "songCount").text, "共3首")
        compare(titles(page), ["歌曲3", "歌曲2", "歌曲1"])
        compare(findChild(row(page, 0), "rowNumber").text, "01")
        verify(!findChild(page, "emptyNotice").visible)
    }

    function test_favouriteRowActions() {
        love(1)
        love(2)
        const page = open(favouritesPage)
        const first = row(page, 0)
        hover(first)
        compare(visibleButtons(first), ["playButton", "favouriteButton"])
        compare(findChild(first, "favouriteButton").glyph, "qrc:/image/loved.png")

        mouseClick(findChild(first, "playButton"))
        // Marked once the song plays, which may be a while after the queue moved to it.
        tryVerify(() => row(page, 0).current, 10000, "the song playing is marked")
        compare(playlistmanager.currentSonghash, "fav2")
        compare(findChild(row(page, 0), "playingMarker").visible, true)

        const second = row(page, 1)
        hover(second)
        mouseClick(findChild(second, "favouriteButton"))
        compare(titles(page), ["歌曲2"], "the heart takes the song off the page")
        compare(playlistmanager.favourites.count, 1)
    }

    function test_filterAndPlayAll() {
        for (let n = 1; n <= 4; ++n)
            love(n)
        playlistmanager.addSong("别的", "other", "歌手", "", "专辑", "03:00")
        const page = open(favouritesPage)
        findChild(page, "filterField").text = "专辑3"
        compare(titles(page), ["歌曲3"])
        compare(findChild(row(page, 0), "rowNumber").text, "02", "a row keeps its place in the whole list")
        findChild(page, "filterField").text = "nothing"
        compare(page.songList.count, 0)
        compare(findChild(page, "emptyNotice").text, "没有符合的歌曲")
        findChild(page, "filterField").text = ""

        indexSpy.clear()
        mouseClick(findChild(page, "playAllButton"))
        compare(playlistmanager.playlist.length, 4, "the queue is the favourites")
        compare(playlistmanager.playlist[0].title, "歌曲4")
        compare(playlistmanager.playlist[3].title, "歌曲1")
        // The first song started: the first song the queue moved to.
        const started = () => indexSpy.signalArguments.map(a => a[0]).filter(index => index >= 0)
        tryVerify(() => started().length > 0, 10000)
        compare(started()[0], 0)
    }

    function test_historyRowPlaysNextAndLoves() {
        verify(playlistmanager.history.count >= 2, "filled by the first case")
        playlistmanager.addSong("正在播放", "now", "歌手", "", "专辑", "03:00")
        playlistmanager.addSong("之后", "after", "歌手", "", "专辑", "03:00")
        const page = open(historyPage)
        const first = row(page, 0)
        hover(first)
        compare(visibleButtons(first), ["playButton", "playNextButton", "favouriteButton"])
        mouseClick(findChild(first, "playNextButton"))
        compare(playlistmanager.playlist[0].songhash, first.song.songhash, "queued at the head without a current song")
        mouseClick(findChild(first, "favouriteButton"))
        compare(playlistmanager.favourites.hashes, [first.song.songhash])
        compare(first.loved, true)
    }

    function test_togetherModeOffersTheRoomAndTheHeart() {
        love(1)
        const page = open(favouritesPage)
        page.queue = createTemporaryObject(togetherQueue, testCase)
        compare(page.songList.count, 1)
        compare(findChild(page, "playAllButton").visible, false, "the room's queue is not replaced")
        const first = row(page, 0)
        hover(first)
        compare(visibleButtons(first), ["favouriteButton", "addToRoomButton"])
        mouseClick(findChild(first, "favouriteButton"))
        compare(playlistmanager.favourites.count, 0, "the heart works on the player's own list")
    }

    function test_z_clearEmptiesTheHistory() {
        const page = open(historyPage)
        verify(page.songList.count > 0)
        mouseClick(findChild(page, "clearButton"))
        compare(page.songList.count, 0)
        compare(playlistmanager.history.count, 0)
        verify(findChild(page, "emptyNotice").visible)
    }

    function test_readableInBothThemes_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_readableInBothThemes(data) {
        const wasDark = AppTheme.isDark
        AppTheme.isDark = data.dark
        try {
            love(1)
            const page = open(favouritesPage)
            hover(row(page, 0))
            const shown = {
                title: findChild(page, "pageTitle").color,
                rowTitle: findChild(row(page, 0), "rowTitle").color,
                heart: findChild(findChild(row(page, 0), "favouriteButton"), "glyph").color
            }
            for (const name in shown)
                verify(Contrast.ratio(shown[name], AppTheme.bgContent) >= 3, name + " " + shown[name])
        } finally {
            AppTheme.isDark = wasDark
        }
    }
}
}
