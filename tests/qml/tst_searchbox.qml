import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Rightpage"

// The search box with real typing: debounced suggestions, escaped hints, late answers, the history and the hot list;
// and the searches it starts, shown on the main window's results page whose songs can be played, queued and added.
// The box sits in the test's own window, which receives the keys; the main window beside it shows the results.
Item {
    id: stage
    width: 700
    height: 600

    Search {
        id: box
        x: 20
        y: 20
    }

TestCase {
    id: testCase
    name: "SearchBox"
    when: windowShown

    readonly property string suggestPath: "/api/search/suggest"
    property var window: null
    readonly property var overlay: window ? window.contentArea.overlayLoader : null

    Component { id: roomStandIn; RoomStandIn {} }
    SignalSpy { id: searchSpy; target: BasicConfig; signalName: "pushsearchsongPage" }

    function initTestCase() {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null)
        tryVerify(() => window.visible)
        tryVerify(() => hostSearch.items.length > 0)
        // Keys go to the test's window: it must be the active one again once the main window is up.
        stage.Window.window.requestActivate()
        tryVerify(() => stage.Window.active)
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
        box.closeDropDown()
        box.field.text = ""
        box.history = []
        box.expanded = false
        tryCompare(box, "suggestions", [])
        BasicConfig.pushPage("qrc:/Src/ComponentPage/HomePage.qml")
        tryCompare(overlay, "active", false)
        searchSpy.clear()
        playlistmanager.clearPlaylist()
    }

    function cleanup() {
        testServer.resetAnswers()
        testServer.useService(testServerUrl + "/api")
    }

    // Keys for ASCII; other characters arrive as an input method commits them, straight into the field.
    function type(text) {
        mouseClick(box.field)
        for (const character of text) {
            if (character.charCodeAt(0) < 128)
                keyClick(character)
            else
                box.field.insert(box.field.cursorPosition, character)
        }
    }

    // The suggestions the test server gives by default: the keyword with "晴天" after and before it.
    function hintsAnswer(keyword) {
        const records = [keyword + " 晴天", "晴天 " + keyword].map(hint => ({ HintInfo: hint, Hot: 1 }))
        return JSON.stringify({ status: 1, data: [{ RecordDatas: records }] })
    }

    function suggestionRow(index) {
        return box.dropDown.suggestionRows.itemAt(index)
    }

    function resultsPage() {
        tryVerify(() => overlay.item && overlay.item.objectName === "SearchresultPage")
        const page = overlay.item
        tryCompare(findChild(page.complexPage, "loadingOverlay"), "visible", false, 10000)
        return page
    }

    function resultRow(page, index) {
        const list = page.complexPage.resultList
        tryVerify(() => list.count > index)
        list.positionViewAtIndex(index, ListView.Contain)
        return list.itemAtIndex(index)
    }

    function hover(row) {
        mouseMove(row, 20, row.height / 2)
        tryVerify(() => row.hovered)
    }

    function test_typingSendsOneDebouncedRequest() {
        const before = testServer.requestCount(suggestPath)
        type("abc")
        const typedAt = Date.now()
        compare(box.dropDown.opened, true, "a press in the field opens the drop-down")
        wait(150)
        // A loaded machine can stretch the wait past the debounce time: only a shorter one says the request waits.
        if (Date.now() - typedAt < 280)
            compare(testServer.requestCount(suggestPath), before, "nothing before 300 ms have passed")
        tryVerify(() => testServer.requestCount(suggestPath) === before + 1)
        compare(testServer.lastQueryValue(suggestPath, "keywords"), "abc")
        tryCompare(box.dropDown.suggestionRows, "count", 2)
        wait(400)
        compare(testServer.requestCount(suggestPath), before + 1, "one request for the three keys")
        compare(suggestionRow(0).hintText, "<font color=\"" + AppTheme.accent + "\">abc</font> 晴天")
        compare(suggestionRow(1).hintText, "晴天 <font color=\"" + AppTheme.accent + "\">abc</font>")
        // Two hints: the drop-down fits its rows instead of standing 500 high.
        tryVerify(() => box.dropDown.height < 200, 1000, "the drop-down is " + box.dropDown.height + " high")
        verify(box.dropDown.height >= 2 * suggestionRow(0).height)
    }

    function test_hintsShowTypedMarkupAsText() {
        type("<b>&")
        tryCompare(box.dropDown.suggestionRows, "count", 2)
        compare(testServer.lastQueryValue(suggestPath, "keywords"), "<b>&", "one percent-encoded value")
        compare(suggestionRow(0).hintText, "<font color=\"" + AppTheme.accent + "\">&lt;b&gt;&amp;</font> 晴天")
        compare(findChild(suggestionRow(0), "hintLabel").text, suggestionRow(0).hintText)
    }

    function test_clearingTheFieldDropsALateAnswer() {
        testServer.answerJson(suggestPath, hintsAnswer("slow"), 700, 200, "keywords=slow")
        const before = testServer.requestCount(suggestPath)
        const doneBefore = testServer.requestsDone(suggestPath)
        type("slow")
        tryVerify(() => testServer.requestCount(suggestPath) === before + 1)
        box.field.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(box.field.text, "")
        // The late answer has been sent, or its request dropped by the box.
        tryVerify(() => testServer.requestsDone(suggestPath) === doneBefore + 1, 5000)
        wait(testServer.takeInMs())
        compare(box.suggestions, [], "the answer for the old text is dropped")
        compare(box.dropDown.suggestionRows.count, 0)
        compare(testServer.requestCount(suggestPath), before + 1, "an empty field asks for nothing")
    }

    function test_anAnswerForAnEarlierTextIsDropped() {
        testServer.answerJson(suggestPath, hintsAnswer("ab"), 300, 200, "keywords=ab")
        testServer.answerJson(suggestPath, hintsAnswer("abc"), 0, 200, "keywords=abc")
        const doneBefore = testServer.requestsDone(suggestPath)
        type("ab")
        const before = testServer.requestCount(suggestPath)
        tryVerify(() => testServer.requestCount(suggestPath) === before + 1)
        // A slow typist: the answer for "ab" arrives while "abc" waits for its own request.
        box.debounce.interval = 60000
        keyClick("c")
        tryVerify(() => testServer.requestsDone(suggestPath) === doneBefore + 1, 5000)
        wait(testServer.takeInMs())
        compare(box.suggestions, [], "the answer for \"ab\" is not shown under \"abc\"")
        box.debounce.interval = 300
        box.debounce.restart()
        tryCompare(box.dropDown.suggestionRows, "count", 2)
        compare(suggestionRow(0).modelData.hintInfo, "abc 晴天")
    }

    function test_unusableSuggestionAnswersAreLoggedOnly_data() {
        return [
            { tag: "html page", body: "<html>busy</html>", status: 200, warning: /^解析搜索建议失败:/ },
            { tag: "not found", body: "{}", status: 404, warning: /^搜索建议请求失败:/ }
        ]
    }

    function test_unusableSuggestionAnswersAreLoggedOnly(data) {
        testServer.answerJson(suggestPath, data.body, 0, data.status)
        ignoreWarning(data.warning)
        const before = testServer.requestCount(suggestPath)
        type("x")
        tryVerify(() => testServer.requestCount(suggestPath) === before + 1)
        wait(200)
        compare(box.suggestions, [])
        compare(box.dropDown.opened, true, "the drop-down still offers the history and the hot list")
    }

    function test_enterInABlankFieldIsIgnored_data() {
        return [{ tag: "empty", text: "" }, { tag: "blanks", text: "   " }]
    }

    function test_enterInABlankFieldIsIgnored(data) {
        const keyword = BasicConfig.searchKeyword
        type(data.text)
        keyClick(Qt.Key_Return)
        compare(searchSpy.count, 0)
        compare(box.history, [], "no empty history entry")
        compare(BasicConfig.searchKeyword, keyword)
    }

    function test_enterSearchesAndTheResultsCanBePlayedQueuedAndAdded() {
        const searchesBefore = testServer.requestCount("/api/search")
        type("晴天")
        keyClick(Qt.Key_Return)
        compare(searchSpy.count, 1)
        compare(BasicConfig.searchKeyword, "晴天")
        compare(box.dropDown.opened, false)
        compare(box.suggestions, [])
        compare(box.history.map(entry => entry.songName), ["晴天"])
        compare(window.sidebar.currentIndex, -1, "no side bar entry stays selected")
        const page = resultsPage()
        compare(testServer.lastQueryValue("/api/search", "keywords"), "晴天")
        compare(testServer.requestCount("/api/search"), searchesBefore + 1)
        compare(findChild(page, "keywordLabel").text, "晴天")
        compare(findChild(page, "hitCount").text, "的相关搜索如下，找到2首单曲")

        const first = resultRow(page, 0)
        compare(findChild(first, "rowNumber").text, "01")
        compare(findChild(first, "rowTitle").text, "晴天 之歌1")
        compare(findChild(first, "actionButtons").visible, false)
        hover(first)
        compare(findChild(first, "actionButtons").visible, true)
        compare(findChild(first, "addToRoomButton").visible, false, "no room, no room button")
        mouseClick(findChild(first, "playButton"))
        compare(window.songToast._message, "正在播放: 晴天 之歌1")
        tryCompare(playlistmanager, "currentSonghash", "search-晴天-1", 10000)

        const second = resultRow(page, 1)
        hover(second)
        mouseClick(findChild(second, "addToQueueButton"))
        compare(playlistmanager.playlist.map(song => song.songhash), ["search-晴天-1", "search-晴天-2"])
        compare(playlistmanager.playlist[1].duration, "03:20")
        compare(window.songToast._message, "已添加至播放列表")
        compare(playlistmanager.currentSonghash, "search-晴天-1", "queued, not played")

        const room = createTemporaryObject(roomStandIn, testCase, { connected: true })
        page.complexPage.actions.room = room
        hover(first)
        compare(findChild(first, "playButton").visible, true)
        compare(findChild(first, "addToRoomButton").visible, true, "a connected room shows its button in normal mode")
        mouseClick(findChild(first, "addToRoomButton"))
        compare(room.added, [["晴天 之歌1", "search-晴天-1", "歌手", "专辑", "03:20", ""]])
        pausePlayback()
    }

    function test_heartOnAResultLovesIt() {
        playlistmanager.favourites.clear()
        type("心")
        keyClick(Qt.Key_Return)
        const page = resultsPage()
        const second = resultRow(page, 1)
        hover(second)
        const heart = findChild(second, "favouriteButton")
        mouseClick(heart)
        compare(playlistmanager.favourites.hashes, ["search-心-2"])
        compare(playlistmanager.favourites.songs[0].title, "心 之歌2")
        compare(second.loved, true)
        compare(heart.glyph, "qrc:/image/loved.png")
        mouseClick(heart)
        compare(playlistmanager.favourites.count, 0)
    }

    function test_typingAfterASearchShowsTheDropDownAndEscapeClosesIt() {
        type("ab")
        keyClick(Qt.Key_Return)
        compare(box.dropDown.opened, false)
        keyClick("c")
        compare(box.dropDown.opened, true)
        tryVerify(() => box.dropDown.suggestionRows.count === 2 && suggestionRow(0).modelData.hintInfo === "abc 晴天")
        keyClick(Qt.Key_Escape)
        compare(box.dropDown.opened, false)
        compare(box.field.text, "abc")
    }

    function test_aSecondSearchReusesTheResultsPage() {
        type("one")
        keyClick(Qt.Key_Return)
        const page = resultsPage()
        compare(findChild(resultRow(page, 0), "rowTitle").text, "one 之歌1")
        page.pages.currentIndex = 2
        box.field.text = ""
        type("two")
        keyClick(Qt.Key_Return)
        compare(overlay.item, page, "the page shown is reused")
        compare(findChild(page, "keywordLabel").text, "two")
        tryCompare(findChild(page.complexPage, "loadingOverlay"), "visible", false, 10000)
        compare(findChild(resultRow(page, 0), "rowTitle").text, "two 之歌1")
        compare(box.history.map(entry => entry.songName), ["one", "two"])
    }

    function test_aVeryLongKeywordLeavesRoomForTheCount() {
        BasicConfig.searchKeyword = "很长的关键词".repeat(40)
        BasicConfig.pushsearchsongPage("qrc:/Src/ComponentPage/SearchresultPage.qml")
        const page = resultsPage()
        verify(findChild(page, "keywordLabel").truncated)
        const count = findChild(page, "hitCount")
        verify(count.mapToItem(page, count.width, 0).x <= page.width, "the count is on the page")
        compare(count.text, "的相关搜索如下，找到2首单曲")
    }

    function test_rowsScrolledIntoViewShowTheirOwnSong() {
        const info = []
        for (let i = 1; i <= 200; ++i)
            info.push({ songname: "第" + i + "首", singername: "歌手", hash: "h" + i, album_name: "专辑", duration: i })
        testServer.answerJson("/api/search", JSON.stringify({ data: { total: 200, info: info } }))
        type("many")
        keyClick(Qt.Key_Return)
        const page = resultsPage()
        const list = page.complexPage.resultList
        tryCompare(list, "count", 200)
        for (const index of [60, 199, 120, 3]) {
            const row = resultRow(page, index)
            compare(findChild(row, "rowNumber").text, String(index + 1).padStart(2, "0"))
            compare(findChild(row, "rowTitle").text, "第" + (index + 1) + "首")
            compare(findChild(row, "albumName").text, "专辑")
        }
    }

    function test_aSearchWithoutHitsSaysSo() {
        testServer.answerJson("/api/search", JSON.stringify({ data: { total: 0, info: [] } }))
        type("无")
        keyClick(Qt.Key_Return)
        const page = resultsPage()
        compare(page.complexPage.resultList.count, 0)
        compare(findChild(page.complexPage, "noResultsNotice").visible, true)
        compare(findChild(page, "hitCount").text, "的相关搜索如下，找到0首单曲")
    }

    function test_aSuggestionStartsASearch() {
        type("七里")
        tryCompare(box.dropDown.suggestionRows, "count", 2)
        mouseClick(suggestionRow(1))
        compare(box.field.text, "晴天 七里")
        compare(BasicConfig.searchKeyword, "晴天 七里")
        compare(box.dropDown.opened, false)
        compare(box.history.map(entry => entry.songName), ["晴天 七里"])
        const page = resultsPage()
        compare(testServer.lastQueryValue("/api/search", "keywords"), "晴天 七里")
        compare(findChild(resultRow(page, 0), "rowTitle").text, "晴天 七里 之歌1")
    }

    function test_historyAndHotSearchWhenThereAreNoSuggestions() {
        mouseClick(box.field)
        compare(box.dropDown.opened, true)
        compare(findChild(box.dropDown.contentItem, "historyHeader").visible, false, "no history yet")
        compare(box.dropDown.hotRows.count, hostSearch.items.length)
        mouseClick(box.dropDown.hotRows.itemAt(0))
        compare(box.field.text, hostSearch.items[0].keyword)
        compare(BasicConfig.searchKeyword, hostSearch.items[0].keyword)
        compare(box.history.map(entry => entry.songName), [hostSearch.items[0].keyword])
        compare(box.dropDown.opened, false)

        for (let i = 2; i <= 8; ++i)
            box.remember("k" + i)
        box.field.text = ""
        tryCompare(box, "suggestions", [])
        mouseClick(box.field)
        compare(findChild(box.dropDown.contentItem, "historyHeader").visible, true)
        const tags = box.dropDown.historyRepeater
        compare(tags.count, 7)
        compare(tags.itemAt(6).modelData.control, "expand")
        mouseClick(tags.itemAt(6))
        compare(box.expanded, true)
        compare(tags.count, 8)
        compare(searchSpy.count, 1, "the control starts no search")

        // The tags are made anew for the expanded list: wait until the flow has placed them.
        tryVerify(() => tags.itemAt(3).x > 0)
        mouseClick(tags.itemAt(3))
        compare(box.field.text, "k4")
        compare(BasicConfig.searchKeyword, "k4")
        compare(box.dropDown.opened, false)
        compare(box.history.length, 8, "a history search adds nothing")

        mouseClick(box.field)
        mouseClick(findChild(box.dropDown.contentItem, "clearHistoryButton"))
        compare(box.history, [])
    }

    function test_aVeryLongHistoryEntryStaysInsideTheDropDown() {
        box.remember("很长的搜索历史".repeat(30))
        mouseClick(box.field)
        const tag = box.dropDown.historyRepeater.itemAt(0)
        verify(findChild(tag, "tagLabel").truncated)
        verify(tag.mapToItem(box.dropDown.contentItem, tag.width, 0).x <= box.dropDown.width - 30,
               "the tag ends inside the drop-down's margin")
    }

    function test_searchOnTheDemoService() {
        testServer.useService(demoServiceUrl)
        const typed = "夜"
        type(typed)
        tryVerify(() => box.dropDown.suggestionRows.count > 0, 5000)
        const hint = suggestionRow(0).modelData.hintInfo
        mouseClick(suggestionRow(0))
        const page = resultsPage()
        compare(findChild(page, "keywordLabel").text, hint)
        const row = resultRow(page, 0)
        hover(row)
        mouseClick(findChild(row, "playButton"))
        tryCompare(playlistmanager, "currentTitle", findChild(row, "rowTitle").text, 10000)
        tryCompare(playlistmanager, "isPaused", false, 15000)
        pausePlayback()
    }
}
}
