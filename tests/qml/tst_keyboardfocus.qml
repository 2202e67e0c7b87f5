import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The keyboard in the main window: the search box lets go of the keys when a page changes, when the user presses
// elsewhere and when the login popup closes; space, Ctrl+←/→, Ctrl+F and Escape do what a player's keys do; and the
// buttons carry names a screen reader can read.
TestCase {
    id: testCase
    name: "KeyboardAndFocus"
    when: windowShown

    Component { id: playerComponent; PlayerStandIn {} }

    property var window: null
    property var player: null
    readonly property var field: window ? findChild(window.contentArea, "searchField") : null

    function init() {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
        window.requestActivate()
        tryVerify(() => window.active)
        player = createTemporaryObject(playerComponent, testCase, { isPaused: true })
        window.playerBar.player = player
    }

    function cleanup() {
        window = null
    }

    function typeIntoTheField(text) {
        mouseClick(field)
        tryVerify(() => field.activeFocus)
        for (const character of text)
            keyClick(character)
    }

    function test_searchLetsGoOfTheKeysOnTheResultsPage() {
        typeIntoTheField("qing")
        keyClick(Qt.Key_Return)
        tryCompare(window.contentArea.overlayLoader.item, "objectName", "SearchresultPage")
        verify(!field.activeFocus, "the results page has the keys, not the box")
        keyClick(Qt.Key_Space)
        compare(field.text, "qing", "keys typed on the page do not go into the box")
        compare(player.calls, ["playPause"], "space plays or pauses")
    }

    function test_pressElsewhereTakesTheFocus() {
        typeIntoTheField("ye")
        mouseClick(findChild(window.sidebar, "sidebarEntry4"))
        verify(!field.activeFocus)
        keyClick("x")
        compare(field.text, "ye")
    }

    function test_closedLoginPopupLeavesTheBoxAlone() {
        typeIntoTheField("a")
        BasicConfig.loginRequested()
        tryCompare(window.loginPopup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(window.loginPopup, "visible", false)
        tryVerify(() => !field.activeFocus, 1000, "the focus does not go back to the search box")
        keyClick("b")
        compare(field.text, "a")
    }

    function test_playerKeys() {
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Right, Qt.ControlModifier)
        keyClick(Qt.Key_Left, Qt.ControlModifier)
        compare(player.calls, ["playPause", "next", "previous"])

        // In the field the same keys edit the text.
        typeIntoTheField("ab")
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Left, Qt.ControlModifier)
        compare(field.text, "ab ")
        compare(player.calls.length, 3)
    }

    function test_ctrlFFocusesTheSearchBoxFromThePlayingPage() {
        window.lyricsOpened = true
        keyClick(Qt.Key_F, Qt.ControlModifier)
        compare(window.lyricsOpened, false)
        tryVerify(() => field.activeFocus)
    }

    function test_escapeClosesThePlayingPage() {
        window.lyricsOpened = true
        tryVerify(() => window.playingPageLoader.status === Loader.Ready)
        keyClick(Qt.Key_Escape)
        compare(window.lyricsOpened, false)
    }

    function test_barButtonsHaveNames_data() {
        return [
            { tag: "previous", name: "previousButton", spoken: "上一首" },
            { tag: "play", name: "playButton", spoken: "播放" },
            { tag: "next", name: "nextButton", spoken: "下一首" },
            { tag: "play queue", name: "queueButton", spoken: "播放列表" },
            { tag: "desktop lyrics", name: "desktopLyricsButton", spoken: "桌面歌词" }
        ]
    }

    function test_barButtonsHaveNames(data) {
        const button = findChild(window.playerBar, data.name)
        verify(button, data.name)
        compare(button.Accessible.name, data.spoken)
        compare(button.Accessible.role, Accessible.Button)
    }

    // Every control the pointer reaches (a pointing hand over it), in the frame, on the home page and on the playing
    // page, has a name: its own or that of the control it is part of.
    function unnamedControlsUnder(root) {
        const shown = (item) => {
            for (let p = item; p; p = p.parent) {
                if (!p.visible || p.opacity === 0)
                    return false
            }
            return true
        }
        const named = (item) => {
            for (let p = item, depth = 0; p && depth < 4; p = p.parent, ++depth) {
                if (p.Accessible.name)
                    return true
            }
            return false
        }
        const unnamed = []
        const pointing = (item) => {
            if (item instanceof MouseArea)
                return item.enabled && item.cursorShape === Qt.PointingHandCursor
            // A row that keeps its hover while its own buttons have it points with a handler, not a mouse area.
            for (let i = 0; i < item.resources.length; ++i) {
                const handler = item.resources[i]
                if (handler instanceof HoverHandler && handler.enabled && handler.cursorShape === Qt.PointingHandCursor)
                    return true
            }
            return false
        }
        const visit = (item) => {
            if (pointing(item) && shown(item) && !named(item))
                unnamed.push((item.objectName || String(item)) + " in " + (item.parent.objectName || String(item.parent)))
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(root)
        return unnamed
    }

    function test_everyControlThePointerReachesHasAName() {
        tryVerify(() => findChild(window.contentArea, "playlistCard0") !== null, 10000, "the home page's playlists")
        compare(unnamedControlsUnder(window.contentItem), [])
        window.lyricsOpened = true
        tryVerify(() => window.playingPageLoader.item && window.playingPageLoader.y === 0)
        compare(unnamedControlsUnder(window.playingPageLoader.item), [])
        const transport = findChild(window.playingPageLoader.item, "pageTransport")
        compare(findChild(transport, "pagePlayButton").Accessible.name, "播放")
        compare(findChild(transport, "pageRateButton").Accessible.name, "播放速度 1.0x")
        compare(findChild(transport, "pageLyricsButton").Accessible.name, "桌面歌词")
    }

    // The other pages: each control the pointer reaches there has a name too, with the page's rows in it once the
    // page has them.
    function test_everyControlOnAPageHasAName_data() {
        return [
            { tag: "listen together", entry: "sidebarEntry1", page: "musictogether", shows: "" },
            { tag: "local favourites", entry: "sidebarEntry2", page: "MyfavoriteMusic", shows: "" },
            { tag: "user playlists", entry: "sidebarEntry3", page: "UserPlaylistPage", shows: "" },
            { tag: "play queue", entry: "sidebarEntry4", page: "LocalMusic", shows: "" },
            { tag: "recently played", entry: "sidebarEntry5", page: "RecentlyPlayed", shows: "" },
            { tag: "settings", entry: "", page: "SettingsPage", shows: "gaplessSwitch" },
            { tag: "search results", entry: "", page: "SearchresultPage", shows: "resultRow0" }
        ]
    }

    function test_everyControlOnAPageHasAName(data) {
        if (data.page === "SearchresultPage") {
            typeIntoTheField("qing")
            keyClick(Qt.Key_Return)
        } else if (data.page === "SettingsPage") {
            BasicConfig.openSettings()
        } else {
            mouseClick(findChild(window.sidebar, data.entry))
        }
        const loader = window.contentArea.overlayLoader
        tryVerify(() => loader.item && loader.item.objectName === data.page && loader.opacity === 1, 10000, data.page)
        if (data.shows !== "")
            tryVerify(() => findChild(loader.item, data.shows) !== null, 10000, data.shows)
        compare(unnamedControlsUnder(loader.item), [])
    }

    function test_songRowsAndSwitchesSayWhatTheyAre() {
        typeIntoTheField("qing")
        keyClick(Qt.Key_Return)
        tryVerify(() => window.contentArea.overlayLoader.item
                  && findChild(window.contentArea.overlayLoader.item, "resultRow0") !== null, 10000)
        const row = findChild(window.contentArea.overlayLoader.item, "resultRow0")
        const title = findChild(row, "rowTitle").text
        verify(title !== "")
        verify(row.Accessible.name.startsWith(title + " - "), row.Accessible.name)
        compare(row.Accessible.role, Accessible.ListItem)
        BasicConfig.openSettings()
        tryVerify(() => findChild(window.contentArea.overlayLoader.item, "gaplessSwitch") !== null, 10000)
        compare(findChild(window.contentArea.overlayLoader.item, "gaplessSwitch").Accessible.name, "无缝播放")
    }

    // Every button-like item reachable in the frame has a name.
    function test_everyButtonInTheFrameHasAName() {
        const unnamed = []
        const visit = (item) => {
            if (item.Accessible && (item.Accessible.role === Accessible.Button
                                    || item.Accessible.role === Accessible.PageTab) && !item.Accessible.name)
                unnamed.push(item.objectName || String(item))
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(window.contentItem)
        compare(unnamed, [])
        compare(findChild(window.sidebar, "sidebarEntry0").Accessible.name, "Vela精选")
    }
}
