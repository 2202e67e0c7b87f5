import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/ComponentPage"

// The playlist detail page when answers are late or fail (staged on the loopback test server), and the featured
// playlist card's texts.
TestCase {
    id: testCase
    name: "PlaylistDetail"
    when: windowShown

    readonly property string tracksPath: "/api/playlist/track/all"
    property var window: null
    readonly property var overlay: window ? window.contentArea.overlayLoader : null

    Component { id: cardComponent; PlaylistCard { width: 400; height: 100 } }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null)
        tryVerify(() => window.visible)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    // playstop toggles: pause only what plays.
    function pausePlayback() {
        if (!playlistmanager.isPaused)
            playlistmanager.playstop()
    }

    function init() {
        playlistmanager.clearPlaylist()
    }

    function cleanup() {
        testServer.resetAnswers()
        BasicConfig.pushPage("qrc:/Src/ComponentPage/HomePage.qml")
        tryCompare(overlay, "active", false)
    }

    function openPlaylist(id) {
        BasicConfig.openPlaylistDetail(id, "歌单 " + id, "", "介绍 " + id)
        tryVerify(() => overlay.item && overlay.item.objectName === "PlaylistDetailPage" && overlay.opacity === 1)
        return overlay.item
    }

    // The answer the test server gives for a playlist by default: "<id> 1" and "<id> 2".
    function tracksAnswer(id) {
        const songs = [1, 2].map(n => ({ name: "歌手 - " + id + " " + n, hash: id + "-" + n, timelen: 200000 }))
        return JSON.stringify({ data: { songs: songs } })
    }

    function shownHashes(page) {
        const hashes = []
        for (let i = 0; i < page.trackList.count; ++i)
            hashes.push(page.trackList.itemAtIndex(i).modelData.songhash)
        return hashes
    }

    function test_aSecondPlaylistNeverShowsTheFirstOnesTracks() {
        const requestsBefore = testServer.requestCount(tracksPath)
        const first = openPlaylist("A")
        compare(testServer.lastQueryValue(tracksPath, "id"), "A")
        tryVerify(() => first.tracksReady)
        compare(shownHashes(first), ["A-1", "A-2"])
        compare(testServer.requestCount(tracksPath), requestsBefore + 1, "one request per opening")
        BasicConfig.goBack()
        tryCompare(overlay, "active", false)

        testServer.answerJson(tracksPath, tracksAnswer("B"), 700, 200, "id=B")
        const page = openPlaylist("B")
        compare(page.tracksReady, false)
        compare(page.trackList.count, 0, "A's tracks are not offered as B's")
        compare(findChild(page, "tracksNotice").text, "正在加载歌单...")
        compare(findChild(page, "tracksNotice").visible, true)
        const playAll = findChild(page, "playAllButton")
        compare(playAll.active, false)
        mouseClick(playAll)
        compare(playlistmanager.playlistcount, 0, "play-all plays nothing while loading")

        tryVerify(() => page.tracksReady, 5000)
        compare(shownHashes(page), ["B-1", "B-2"])
        compare(findChild(page, "tracksNotice").visible, false)
        compare(playAll.active, true)
        mouseClick(playAll)
        compare(playlistmanager.playlist.map(song => song.songhash), ["B-1", "B-2"])
        compare(playlistmanager.playlist[0].title, "B 1")
        compare(playlistmanager.playlist[0].singername, "歌手")
        compare(window.songToast._message, "正在播放: 歌单 B")
        pausePlayback()
    }

    function test_aFailedRequestShowsTheFailureAndOffersNothing_data() {
        return [
            { tag: "server error", body: "{}", status: 500 },
            { tag: "html page", body: "<html>busy</html>", status: 200 }
        ]
    }

    function test_aFailedRequestShowsTheFailureAndOffersNothing(data) {
        const first = openPlaylist("A")
        tryVerify(() => first.tracksReady)
        BasicConfig.goBack()
        tryCompare(overlay, "active", false)

        testServer.answerJson(tracksPath, data.body, 0, data.status)
        const page = openPlaylist("C")
        tryCompare(findChild(page, "tracksNotice"), "text", "歌单加载失败")
        compare(page.trackList.count, 0)
        compare(findChild(page, "playAllButton").active, false)
        mouseClick(findChild(page, "playAllButton"))
        compare(playlistmanager.playlistcount, 0)
    }

    function test_anEmptyPlaylistSaysSo() {
        testServer.answerJson(tracksPath, JSON.stringify({ data: { songs: [] } }))
        const page = openPlaylist("E")
        tryVerify(() => page.tracksReady)
        compare(findChild(page, "tracksNotice").text, "歌单暂无歌曲")
        compare(findChild(page, "playAllButton").active, false)
    }

    function test_aVeryLongTitleStaysInsideItsRow() {
        const name = "歌手 - " + "很长的歌名".repeat(60)
        testServer.answerJson(tracksPath, JSON.stringify({ data: { songs: [{ name: name, hash: "long", timelen: 1000 }] } }))
        const page = openPlaylist("L")
        tryVerify(() => page.tracksReady && page.trackList.count === 1)
        const row = page.trackList.itemAtIndex(0)
        const title = findChild(row, "rowTitle")
        verify(title.truncated)
        const right = title.mapToItem(row, title.width, 0).x
        verify(right < row.width - 150, "the title leaves room for the actions: " + right)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovered)
        const next = findChild(row, "playNextButton")
        verify(next.mapToItem(row, next.width, 0).x <= row.width, "the actions stay inside the row")
    }

    function test_heartOnATrackLovesIt() {
        playlistmanager.favourites.clear()
        const page = openPlaylist("H")
        tryVerify(() => page.tracksReady && page.trackList.count === 2)
        const row = page.trackList.itemAtIndex(1)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovered)
        const heart = findChild(row, "favouriteButton")
        verify(heart.visible)
        mouseClick(heart)
        compare(playlistmanager.favourites.hashes, ["H-2"])
        compare(playlistmanager.favourites.songs[0].title, "H 2")
        compare(row.loved, true)
        compare(heart.glyph, "qrc:/image/loved.png")
        verify(heart.mapToItem(row, heart.width, 0).x <= row.width, "the heart stays inside the row")
        mouseClick(heart)
        compare(playlistmanager.favourites.count, 0)
        compare(row.loved, false)
    }

    function test_cardTexts_data() {
        return [
            { tag: "no play count", playlist: { specialname: "无", intro: "", imgurl: "", tags: "" },
              count: "0.0万播放", chip: false },
            { tag: "5000 plays with tags", playlist: { specialname: "有", intro: "", imgurl: "", play_count: 5000,
                                                        tags: "流行 / 华语" },
              count: "0.5万播放", chip: true }
        ]
    }

    function test_cardTexts(data) {
        const card = createTemporaryObject(cardComponent, window.contentItem, { modelData: data.playlist, index: 0 })
        compare(findChild(card, "playCount").text, data.count)
        compare(findChild(card, "tagChip").visible, data.chip)
    }
}
