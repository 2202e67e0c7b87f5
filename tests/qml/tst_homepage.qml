import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The home page and the playlist detail page in the main window, with the real start-up objects talking to the
// bundled demo service: the banner plays the hot list, a playlist card opens its page whose play-all plays it, and
// in together mode the pages hand songs to the room instead.
TestCase {
    id: testCase
    name: "HomePage"
    when: windowShown

    Component { id: roomStandIn; RoomStandIn {} }
    Component { id: togetherQueue; QtObject { property int type: 1; property string currentSonghash: "" } }

    property var window: null
    readonly property var home: window ? window.contentArea.homeLoader.item : null
    readonly property var overlay: window ? window.contentArea.overlayLoader : null

    function initTestCase() {
        testServer.useService(demoServiceUrl)
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null)
        tryVerify(() => window.visible)
        tryVerify(() => recommendation.topSongsQml.length > 6 && recommendation.topPlaylistsQml.length === 6, 10000)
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
        BasicConfig.pushPage("qrc:/Src/ComponentPage/HomePage.qml")
        tryCompare(overlay, "active", false)
        home.scroller.contentY = 0
    }

    function cleanup() {
        home.actions.queue = playlistmanager
        home.actions.room = null
    }

    // A hot-song card, scrolled into view.
    function songCard(index) {
        const card = findChild(home, "hotSongCard" + index)
        const scroller = home.scroller
        const top = card.mapToItem(scroller.contentItem, 0, 0).y
        scroller.contentY = Math.min(top, scroller.contentHeight - scroller.height)
        return card
    }

    function queuedHashes() {
        return playlistmanager.playlist.map(song => song.songhash)
    }

    function test_homeShowsTheCatalogue() {
        compare(home.objectName, "HomePage")
        const playlists = recommendation.topPlaylistsQml
        for (let i = 0; i < playlists.length; ++i) {
            const card = findChild(home, "playlistCard" + i)
            compare(findChild(card, "playlistName").text, playlists[i].specialname)
            compare(findChild(card, "playCount").text, (playlists[i].play_count / 10000).toFixed(1) + "万播放")
            compare(findChild(card, "tagChip").visible, playlists[i].tags !== "")
        }
        const firstSong = songCard(0)
        compare(findChild(firstSong, "songTitle").text, recommendation.topSongsQml[0].songname)
        verify(findChild(home, "hotSongCard" + (recommendation.topSongsQml.length - 1)))
    }

    function test_bannerPlaysTheHotList() {
        const songs = recommendation.topSongsQml
        mouseClick(findChild(home, "bannerPlayButton"))
        compare(queuedHashes(), songs.map(song => song.songhash))
        tryCompare(playlistmanager, "currentIndex", 0, 10000)
        compare(playlistmanager.currentTitle, songs[0].songname)
        tryCompare(playlistmanager, "isPaused", false, 15000)
        compare(window.songToast._message, "正在播放热门推荐")

        const card = songCard(0)
        compare(card.playing, true)
        compare(findChild(card, "playingMarker").visible, true)
        compare(findChild(card, "songTitle").color, AppTheme.accentPlaying)
        compare(songCard(1).playing, false)
        pausePlayback()
    }

    function test_songCardPlaysThatSong() {
        const song = recommendation.topSongsQml[3]
        mouseClick(songCard(3))
        compare(window.songToast._message, "正在播放: " + song.songname)
        tryCompare(playlistmanager, "currentSonghash", song.songhash, 10000)
        tryVerify(() => findChild(songCard(3), "playingMarker").visible)
        pausePlayback()
    }

    function test_playlistCardOpensItsPageWhosePlayAllPlaysIt() {
        const playlist = recommendation.topPlaylistsQml[1]
        mouseClick(findChild(home, "playlistCard1"))
        compare(BasicConfig.playlistDetailId, playlist.global_collection_id)
        tryVerify(() => overlay.item && overlay.item.objectName === "PlaylistDetailPage")
        const page = overlay.item
        compare(findChild(page, "playlistName").text, playlist.specialname)
        tryVerify(() => page.tracksReady, 10000)
        verify(page.tracks.length > 0)
        tryCompare(page.trackList, "count", page.tracks.length)
        const tracks = page.tracks

        mouseClick(findChild(page, "playAllButton"))
        compare(queuedHashes(), tracks.map(track => track.songhash))
        compare(window.songToast._message, "正在播放: " + playlist.specialname)
        tryCompare(playlistmanager, "currentSonghash", tracks[0].songhash, 10000)
        tryCompare(playlistmanager, "isPaused", false, 15000)
        const firstRow = page.trackList.itemAtIndex(0)
        compare(findChild(firstRow, "rowNumber").text, "♪")
        compare(findChild(page.trackList.itemAtIndex(1), "rowNumber").text, "2")
        pausePlayback()

        mouseClick(findChild(page, "backButton"))
        tryCompare(overlay, "active", false)
        compare(window.sidebar.currentIndex, 0)
    }

    function test_trackRowActions() {
        BasicConfig.openPlaylistDetail(recommendation.topPlaylistsQml[2].global_collection_id, "第三个", "", "")
        tryVerify(() => overlay.item && overlay.item.tracksReady, 10000)
        const page = overlay.item
        tryVerify(() => page.trackList.count > 2)
        const tracks = page.tracks

        const row = page.trackList.itemAtIndex(2)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovered)
        compare(findChild(row, "durationText").visible, false)
        compare(findChild(row, "addToRoomButton").visible, false)
        mouseClick(findChild(row, "playNowButton"))
        compare(window.songToast._message, "正在播放: " + tracks[2].songname)
        tryCompare(playlistmanager, "currentSonghash", tracks[2].songhash, 10000)

        mouseClick(findChild(row, "playNextButton"))
        compare(window.songToast._message, "已添加到下一首: " + tracks[2].songname)
        const next = page.trackList.itemAtIndex(0)
        mouseMove(next, next.width / 2, next.height / 2)
        tryVerify(() => next.hovered)
        mouseClick(findChild(next, "playNextButton"))
        compare(queuedHashes(), [tracks[2].songhash, tracks[0].songhash])
        compare(window.songToast._message, "已添加到下一首: " + tracks[0].songname)
        pausePlayback()
    }

    function test_togetherModeHandsSongsToTheRoom() {
        const room = createTemporaryObject(roomStandIn, testCase)
        const together = createTemporaryObject(togetherQueue, testCase)
        home.actions.queue = together
        home.actions.room = room
        compare(findChild(home, "bannerPlayButton").visible, false)
        const song = recommendation.topSongsQml[0]
        mouseClick(songCard(0))
        compare(room.added, [[song.songname, song.songhash, song.singername, song.album_name, song.duration,
                              song.union_cover]])
        compare(playlistmanager.playlistcount, 0, "nothing is played locally")

        BasicConfig.openPlaylistDetail(recommendation.topPlaylistsQml[0].global_collection_id, "第一个", "", "")
        tryVerify(() => overlay.item && overlay.item.tracksReady, 10000)
        const page = overlay.item
        page.actions.queue = together
        page.actions.room = room
        compare(findChild(page, "playAllButton").visible, false)
        tryVerify(() => page.trackList.count > 0)
        const row = page.trackList.itemAtIndex(0)
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovered)
        compare(findChild(row, "playNowButton").visible, false)
        compare(findChild(row, "playNextButton").visible, false)
        mouseClick(findChild(row, "addToRoomButton"))
        compare(room.added.length, 2)
        compare(room.added[1][1], page.tracks[0].songhash)
    }

    function test_togetherModeWithoutARoomClientDoesNothing() {
        const together = createTemporaryObject(togetherQueue, testCase)
        home.actions.queue = together
        home.actions.room = null
        mouseClick(songCard(0))
        compare(playlistmanager.playlistcount, 0)
    }

    function test_refreshFadesThePlaylistsAndRenewsThem() {
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"topPlaylistsChanged\" }",
                                             testCase)
        spy.target = recommendation
        mouseClick(findChild(home, "refreshPlaylistsButton"))
        verify(home.refreshFade.running)
        tryVerify(() => home.playlistGrid.opacity < 1)
        spy.wait(10000)
        tryCompare(home.refreshFade, "running", false)
        compare(home.playlistGrid.opacity, 1)
        compare(recommendation.topPlaylistsQml.length, 6)
    }

    function test_coversLoadAfterTheFirstFrame() {
        const component = Qt.createComponent("qrc:/main.qml")
        const hidden = createTemporaryObject(component, null, { visible: false })
        const page = hidden.contentArea.homeLoader.item
        const card = findChild(page, "hotSongCard0")
        verify(card, "the cards are there before the window is shown")
        compare(findChild(card, "cover").source.toString(), "", "no cover loads before the first frame")
        compare(findChild(findChild(page, "playlistCard0"), "cover").source.toString(), "")
        hidden.visible = true
        tryCompare(page, "coversShown", true)
        compare(findChild(card, "cover").source.toString(), recommendation.topSongsQml[0].union_cover)
    }

    // Thirty covers sit on the page at once: each is made at the size it is drawn in the screen's pixels (sharp, and
    // not a picture several times larger than what shows), and the demo's 400-pixel covers come in scaled to it.
    function test_coversAreMadeAtTheSizeTheyAreDrawn_data() {
        return [
            { tag: "hot song", card: "hotSongCard0" },
            { tag: "playlist", card: "playlistCard0" },
        ]
    }

    function test_coversAreMadeAtTheSizeTheyAreDrawn(data) {
        const cover = findChild(findChild(home, data.card), "cover")
        tryCompare(cover, "status", Image.Ready, 10000)
        const drawn = Math.ceil(cover.width * Screen.devicePixelRatio)
        verify(drawn > 0)
        verify(cover.shown.sourceSize.width >= drawn, cover.shown.sourceSize.width + " for " + drawn)
        verify(cover.shown.sourceSize.width < drawn + 32, cover.shown.sourceSize.width + " for " + drawn)
        compare(cover.shown.implicitWidth, cover.shown.sourceSize.width)
        compare(cover.shown.implicitHeight, cover.shown.sourceSize.height)
    }
}
