import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/ComponentPage/UserPlaylistLogic.js" as Logic

// The page of the user's own playlists with the real account object and play queue against the loopback service,
// which serves the playlists and songs of a test user page by page, some slowly. The page sits in a visible item
// beside the test case, so that hovering reaches its rows.
Item {
    id: stage
    width: 857
    height: 592

TestCase {
    id: testCase
    name: "UserPlaylistPage"
    when: windowShown

    readonly property string playlistsPath: "/api/user/playlist"
    readonly property string songsPath: "/api/playlist/track/all"

    // Stands in for the room client: records the songs added to the room.
    component RecordingRoom: QtObject {
        property var added: []
        function addSongToTogether(songname, songhash, singername, albumname, duration, coverurl) {
            added.push([songname, songhash, singername, albumname, duration, coverurl])
        }
    }

    // The play queue in together mode, as far as the page looks at it.
    component TogetherQueue: QtObject {
        property int type: 1
        property string currentSonghash: ""
    }

    Component { id: pageComponent; Loader { source: "qrc:/Src/ComponentPage/UserPlaylistPage.qml"; anchors.fill: parent } }
    Component { id: recordingRoom; RecordingRoom {} }
    Component { id: togetherQueue; TogetherQueue {} }

    SignalSpy { id: loggedIn; target: userManager; signalName: "loginSuccess" }
    SignalSpy { id: songAdded; target: BasicConfig; signalName: "songAdded" }
    SignalSpy { id: loginRequested; target: BasicConfig; signalName: "loginRequested" }
    SignalSpy { id: refreshed; target: userManager; signalName: "tokenRefreshResult" }
    SignalSpy { id: answers; target: userManager; signalName: "userPlaylistPageReceived" }

    function playlistsAnswer(first, count) {
        const info = []
        for (let n = first; n < first + count; ++n)
            info.push({ global_collection_id: "list" + n, name: "歌单" + n, count: 45,
                        pic: "qrc:/image/touxi.jpg#{size}" })
        return JSON.stringify({ status: 1, data: { info: info } })
    }

    function songsAnswer(listName, first, count, total) {
        const songs = []
        for (let n = first; n < first + count; ++n)
            songs.push({ hash: listName + "-hash" + n, songname: listName + " 歌曲" + n,
                         singerinfo: [{ name: n % 10 === 0 ? "特别歌手" : "歌手" + n }],
                         albuminfo: { name: "专辑" + n }, cover: "", duration: 185 })
        return JSON.stringify({ status: 1, data: { songs: songs, count: total } })
    }

    // Two pages of playlists (20 and 5) and, for each list id given, 45 songs in two pages.
    function servePlaylists(songDelays) {
        testServer.answerJson(playlistsPath, playlistsAnswer(1, 20), 0, 200, "page=1")
        testServer.answerJson(playlistsPath, playlistsAnswer(21, 5), 0, 200, "page=2")
        for (const id in songDelays) {
            testServer.answerJson(songsPath, songsAnswer(id, 1, 30, 45), songDelays[id], 200, "id=" + id + "&page=1")
            testServer.answerJson(songsPath, songsAnswer(id, 31, 15, 45), 0, 200, "id=" + id + "&page=2")
        }
    }

    function logIn(userid = 77) {
        testServer.answerJson("/api/login/cellphone", JSON.stringify({ status: 1, data: { token: "t", userid: userid,
                                                                       nickname: "测试" } }))
        loggedIn.clear()
        userManager.loginByPhone("13800138000", "246810")
        loggedIn.wait(5000)
    }

    property var pageLoader: null

    function createPage() {
        pageLoader = createTemporaryObject(pageComponent, stage)
        const page = pageLoader.item
        verify(page)
        compare(page.objectName, "UserPlaylistPage")
        return page
    }

    function init() {
        playlistmanager.clearPlaylist()
        songAdded.clear()
        loginRequested.clear()
        answers.clear()
        stage.height = 592
        servePlaylists({ "list1": 0, "list2": 0 })
        logIn()
    }

    function cleanup() {
        userManager.logout()
    }

    function playlistRow(page, index) {
        page.playlistView.positionViewAtIndex(index, ListView.Contain)
        return findChild(page.playlistView, "playlistRow" + index)
    }

    function songRow(page, index) {
        page.songList.positionViewAtIndex(index, ListView.Contain)
        return findChild(page.songList, "songRow" + index)
    }

    function openList(page, index) {
        tryVerify(() => page.playlists.length >= index + 1, 3000)
        const row = playlistRow(page, index)
        tryVerify(() => row.visible, 1000, "the playlist view has begun to fade in")
        mouseClick(row)
        compare(page.viewState, "detail")
    }

    function goBack(page) {
        const back = findChild(page, "backButton")
        tryVerify(() => back.visible, 1000, "the song view has begun to fade in")
        mouseClick(back)
        compare(page.viewState, "list")
    }

    function hover(row) {
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => row.hovered)
    }

    // Every page of playlists asked for since `before` requests has been answered, the late ones included.
    function waitForEveryPlaylistAnswer(page, before) {
        tryVerify(() => !page.playlistRequestPending
                  && answers.count === testServer.requestCount(playlistsPath) - before, 5000)
    }

    // The user scrolls to the end until the list is whole: every page asked for since `before` requests has been
    // answered and none is left to ask for. The page asks for the next one on a later turn of the event loop than
    // the scroll or the answer that calls for it, so the scroll is repeated while waiting.
    function scrollToTheEndUntilWhole(page, before) {
        tryVerify(() => {
            page.playlistView.positionViewAtEnd()
            return !page.hasMorePlaylists && !page.playlistRequestPending
                && answers.count === testServer.requestCount(playlistsPath) - before
        }, 5000)
    }

    function visibleActions(row) {
        return ["playButton", "addToQueueButton", "addToRoomButton"].filter(name => findChild(row, name).visible)
    }

    function test_playlistsLoadPageByPageAsTheListIsScrolled() {
        const before = testServer.requestCount(playlistsPath)
        const page = createPage()
        compare(findChild(page, "playlistsLoading").visible, true)
        tryCompare(page, "isLoadingPlaylists", false)
        compare(page.playlists.length, 20)
        compare(page.playlists[0].pic, "qrc:/image/touxi.jpg#400")
        wait(200)
        compare(testServer.requestCount(playlistsPath), before + 1, "a first page that fills the view waits for scrolling")
        page.playlistView.positionViewAtEnd()
        const scrolledTo = page.playlistView.contentY
        verify(scrolledTo > 0)
        tryVerify(() => page.playlists.length === 25)
        wait(100)
        verify(Math.abs(page.playlistView.contentY - scrolledTo) <= 40, "the list stays where the user scrolled it")
        compare(testServer.lastQueryValue(playlistsPath, "pagesize"), "20")
        compare(page.hasMorePlaylists, false)
        page.playlistView.positionViewAtEnd()
        tryCompare(findChild(page.playlistView, "playlistsFooter"), "text", "共 25 个歌单")
    }

    function test_listLoadedAfreshWhileAFurtherPageLoadsShowsEachPlaylistOnce_data() {
        return [
            { tag: "the further page answers after the fresh first", furtherDelay: 1000, firstDelay: 0 },
            { tag: "the fresh first page answers after the further", furtherDelay: 800, firstDelay: 1600 },
            { tag: "the further page has answered before the refresh", furtherDelay: 0, firstDelay: 800,
              furtherFirst: true }
        ]
    }

    // A token refresh says the login changed while the second page is on its way, or just after it came, so the
    // list is loaded afresh:
    // every list the page shows is the user's playlists in order, each once, whichever answer comes late.
    function test_listLoadedAfreshWhileAFurtherPageLoadsShowsEachPlaylistOnce(data) {
        const expected = []
        for (let n = 1; n <= 25; ++n)
            expected.push("list" + n)
        const before = testServer.requestCount(playlistsPath)
        const page = createPage()
        tryVerify(() => page.playlists.length === 20)
        const shown = []
        page.playlistsChanged.connect(() => shown.push(page.playlists.map(list => list.global_collection_id)))
        testServer.answerJson(playlistsPath, playlistsAnswer(21, 5), data.furtherDelay, 200, "page=2")
        testServer.answerJson(playlistsPath, playlistsAnswer(1, 20), data.firstDelay, 200, "page=1")
        page.playlistView.positionViewAtEnd()
        if (data.furtherFirst)
            tryVerify(() => page.playlists.length === 25)
        else
            tryVerify(() => page.isLoadingMorePlaylists)

        testServer.answerJson("/api/login/token", JSON.stringify({ status: 1, data: { token: "t2", userid: 77,
                                                                   nickname: "测试" } }))
        refreshed.clear()
        userManager.refreshToken()
        refreshed.wait(5000)
        compare(refreshed.signalArguments[0][0], true)
        scrollToTheEndUntilWhole(page, before)

        compare(page.playlists.map(list => list.global_collection_id), expected)
        for (const list of shown)
            compare(list, expected.slice(0, list.length), "shown: " + list)
    }

    // The first user's playlists answer late, while the next user's are on their way: they never show for the next.
    function test_lateAnswerForTheUserWhoLoggedOutIsDropped() {
        testServer.answerJson(playlistsPath, playlistsAnswer(1, 20), 800, 200, "userid=77&page=1")
        testServer.answerJson(playlistsPath, playlistsAnswer(101, 20), 1600, 200, "userid=88&page=1")
        const before = testServer.requestCount(playlistsPath)
        const page = createPage()
        userManager.logout()
        logIn(88)
        const shown = []
        page.playlistsChanged.connect(() => shown.push(page.playlists.map(list => list.global_collection_id)))
        waitForEveryPlaylistAnswer(page, before)
        compare(page.playlists.length, 20)
        compare(page.playlists[0].global_collection_id, "list101")
        for (const list of shown)
            verify(list.every(id => id !== "list1"), "shown for the next user: " + list)
    }

    // Loading on scrolling alone never asks for the rest when the first page leaves room below it.
    function test_firstPageThatDoesNotFillTheViewStillLoadsTheRest() {
        stage.height = 2400
        const page = createPage()
        tryVerify(() => page.playlists.length === 25, 3000)
        tryCompare(findChild(page.playlistView, "playlistsFooter"), "text", "共 25 个歌单")
    }

    function test_filterThatLeavesFewSongsStillLoadsTheRest() {
        const page = createPage()
        openList(page, 0)
        tryVerify(() => page.currentSongs.length === 30)
        page.filterField.text = "特别"
        tryVerify(() => page.currentSongs.length === 45, 3000)
        compare(page.filteredSongs.length, 4)
        compare(findChild(page, "filterCount").text, "找到 4 首")
        compare(findChild(page, "clearFilterButton").visible, true)

        mouseClick(page.playAllButton)
        compare(playlistmanager.playlistcount, 4, "play-all plays the matches only")
        compare(playlistmanager.playlist[0].songhash, "list1-hash10")
        playlistmanager.playstop()

        mouseClick(findChild(page, "clearFilterButton"))
        compare(page.filterField.text, "")
        compare(page.filteredSongs.length, 45)
        compare(findChild(page, "filterCount").visible, false)
    }

    function test_songsOfAPlaylistArriveInPages() {
        const page = createPage()
        openList(page, 1)
        compare(findChild(page.songView, "listName").text, "歌单2")
        compare(findChild(page.songView, "listCount").text, "共45首")
        tryVerify(() => page.currentSongs.length === 30)
        compare(page.currentSongs[0].duration, "03:05")
        page.songList.positionViewAtEnd()
        const scrolledTo = page.songList.contentY
        verify(scrolledTo > 0)
        tryVerify(() => page.currentSongs.length === 45)
        wait(100)
        verify(Math.abs(page.songList.contentY - scrolledTo) <= 50, "the list stays where the user scrolled it")
        compare(page.hasMoreSongs, false)
        page.songList.positionViewAtEnd()
        tryCompare(findChild(page.songList, "songsFooter"), "text", "已加载全部 45 首")
        compare(testServer.lastQueryValue(songsPath, "pagesize"), "30")
    }

    // The user leaves a slow playlist for another: the late answer belongs to the list left behind.
    function test_lateAnswerForAPlaylistTheUserLeftIsDropped() {
        servePlaylists({ "list1": 700, "list2": 0 })
        const answeredBefore = testServer.answersSent(songsPath)
        const page = createPage()
        openList(page, 0)
        tryCompare(findChild(page, "songsLoading"), "visible", true)
        compare(page.playAllButton.active, false)
        goBack(page)
        tryCompare(page, "currentListId", "", 1000)
        openList(page, 1)
        tryVerify(() => page.currentSongs.length === 30)
        // Both lists' songs have been answered, the late ones too, and taken in.
        tryVerify(() => testServer.answersSent(songsPath) >= answeredBefore + 2, 3000)
        wait(testServer.takeInMs())
        compare(page.currentListName, "歌单2")
        compare(page.currentSongs.length, 30)
        verify(page.currentSongs.every(song => song.songhash.startsWith("list2-")), "only the open playlist's songs")

        mouseClick(page.playAllButton)
        compare(playlistmanager.playlist[0].songhash, "list2-hash1")
        playlistmanager.playstop()
    }

    // Back and into another playlist before the songs view has been reset: the previous songs never show under the
    // new name, and play-all stays off until the new songs are there.
    function test_anotherPlaylistOpenedAtOnceShowsNoneOfThePreviousSongs() {
        servePlaylists({ "list1": 0, "list2": 500 })
        const page = createPage()
        openList(page, 0)
        tryVerify(() => page.currentSongs.length === 30)
        goBack(page)
        openList(page, 1)
        compare(page.currentSongs.length, 0)
        tryCompare(findChild(page, "songsLoading"), "visible", true)
        compare(page.playAllButton.active, false)
        mouseClick(page.playAllButton)
        compare(playlistmanager.playlistcount, 0)
        tryVerify(() => page.currentSongs.length === 30, 2000)
        verify(page.currentSongs.every(song => song.songhash.startsWith("list2-")))
        compare(page.playAllButton.active, true)
    }

    function test_songActionsInNormalMode() {
        const page = createPage()
        openList(page, 0)
        tryVerify(() => page.currentSongs.length === 30)
        const row = songRow(page, 2)
        compare(visibleActions(row), [], "no actions until hovered")
        hover(row)
        compare(visibleActions(row), ["playButton", "addToQueueButton"])

        mouseClick(findChild(row, "addToQueueButton"))
        compare(playlistmanager.playlistcount, 1)
        compare(songAdded.count, 1)
        compare(songAdded.signalArguments[0][0], "已添加至播放列表")

        mouseClick(findChild(row, "playButton"))
        tryCompare(playlistmanager, "currentSonghash", "list1-hash3")
        compare(songAdded.count, 1, "play now shows no toast")
        tryCompare(row, "current", true)
        compare(findChild(row, "playingMarker").visible, true)
        compare(visibleActions(row), [], "the playing song offers no actions")
        playlistmanager.playstop()
    }

    // Play-all would rewrite the room's queue locally; in together mode songs go to the room one by one.
    function test_togetherModeOffersOnlyTheRoom() {
        const page = createPage()
        const room = createTemporaryObject(recordingRoom, testCase)
        page.queue = createTemporaryObject(togetherQueue, testCase)
        page.room = room
        openList(page, 0)
        tryVerify(() => page.currentSongs.length === 30)
        compare(page.playAllButton.visible, false)
        const row = songRow(page, 0)
        hover(row)
        compare(visibleActions(row), ["addToRoomButton"])
        mouseClick(findChild(row, "addToRoomButton"))
        compare(room.added, [["list1 歌曲1", "list1-hash1", "歌手1", "专辑1", "03:05", ""]])
    }

    function test_cachedPlaylistsShowAtOnceThenTheFreshOnes() {
        let page = createPage()
        tryVerify(() => page.playlists.length === 20)
        pageLoader.destroy()
        testServer.answerJson(playlistsPath, playlistsAnswer(101, 20), 500, 200, "page=1")
        page = createPage()
        compare(page.isLoadingPlaylists, false, "the cached list shows without a loading notice")
        compare(page.playlists[0].name, "歌单1")
        tryVerify(() => page.playlists[0].name === "歌单101", 2000)
    }

    function test_logoutReturnsToTheGuestViewAndForgetsTheUser() {
        const page = createPage()
        openList(page, 0)
        tryVerify(() => page.currentSongs.length === 30)
        page.filterField.text = "歌曲"
        userManager.logout()
        compare(page.viewState, "list")
        compare(page.playlists.length, 0)
        compare(page.currentSongs.length, 0)
        compare(page.currentListId, "")
        compare(page.filterField.text, "")
        compare(findChild(page, "guestView").visible, true)
        compare(page.songView.opacity < 1, true)

        mouseClick(findChild(page, "goLoginButton"))
        compare(loginRequested.count, 1)

        logIn()
        compare(page.viewState, "list")
        tryVerify(() => page.playlists.length === 20)
        compare(findChild(page, "guestView").visible, false)
    }

    function test_normalisedSongs_data() {
        return [
            { tag: "whole seconds", song: { duration: 185 }, key: "duration", value: "03:05" },
            { tag: "seconds as text", song: { duration: "307" }, key: "duration", value: "05:07" },
            { tag: "long", song: { duration: 6000 }, key: "duration", value: "100:00" },
            { tag: "text with a colon", song: { duration: "4:33" }, key: "duration", value: "4:33" },
            { tag: "only timelen", song: { timelen: 245600 }, key: "duration", value: "04:06" },
            { tag: "zero duration falls back", song: { duration: 0, timelen: 61000 }, key: "duration", value: "01:01" },
            { tag: "fraction", song: { duration: 12.5 }, key: "duration", value: "" },
            { tag: "negative", song: { duration: -3 }, key: "duration", value: "" },
            { tag: "nothing", song: {}, key: "duration", value: "" },
            { tag: "title from name", song: { name: "歌手甲 - 歌名 - 现场" }, key: "title", value: "现场" },
            { tag: "singer from name", song: { name: "歌手甲 - 歌名 - 现场" }, key: "singername", value: "歌手甲" },
            { tag: "name without separator", song: { name: "纯音乐" }, key: "title", value: "纯音乐" },
            { tag: "singer info wins", song: { name: "甲 - 歌", singerinfo: [{ name: "乙" }] }, key: "singername",
              value: "乙" },
            { tag: "album info wins", song: { albuminfo: { name: "甲" }, album_name: "乙" }, key: "album_name",
              value: "甲" },
            { tag: "album name", song: { album_name: "乙" }, key: "album_name", value: "乙" },
            { tag: "cover size", song: { cover: "http://x/{size}/c.jpg" }, key: "union_cover", value: "http://x/80/c.jpg" }
        ]
    }

    function test_normalisedSongs(data) {
        compare(Logic.normaliseSong(data.song)[data.key], data.value)
    }

    function test_songListsAndCounts_data() {
        return [
            { tag: "songs and count", answer: { data: { songs: [{}, {}], count: 9 } }, songs: 2, count: 9 },
            { tag: "info and total", answer: { data: { songs: [], info: [{}], total: 4 } }, songs: 1, count: 4 },
            { tag: "no count", answer: { data: { songs: [{}, {}, {}] } }, songs: 3, count: 3 },
            { tag: "error answer", answer: { status: 0, error_code: 20001 }, songs: 0, count: 0 },
            { tag: "nothing", answer: {}, songs: 0, count: 0 }
        ]
    }

    function test_songListsAndCounts(data) {
        const result = Logic.songsOf(data.answer)
        compare(result.songs.length, data.songs)
        compare(result.count, data.count)
    }

    function test_playlistLists_data() {
        return [
            { tag: "data info", answer: { data: { info: [{ pic: "a/{size}/{size}" }] } }, count: 1, pic: "a/400/{size}" },
            { tag: "data is the list", answer: { data: [{}, {}] }, count: 2, pic: "" },
            { tag: "empty info", answer: { data: { info: [] } }, count: 0, pic: "" },
            { tag: "error answer", answer: { status: 0 }, count: 0, pic: "" }
        ]
    }

    function test_playlistLists(data) {
        const lists = Logic.playlistsOf(data.answer)
        compare(lists.length, data.count)
        if (data.count > 0)
            compare(lists[0].pic, data.pic)
    }
}
}
