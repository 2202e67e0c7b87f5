import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The main window's navigation: the content area host's page rule, the side bar and BasicConfig's helpers.
TestCase {
    id: testCase
    name: "Navigation"
    when: windowShown

    readonly property string homeUrl: "qrc:/Src/ComponentPage/HomePage.qml"
    readonly property string queueUrl: "qrc:/Src/ComponentPage/LocalMusic.qml"
    readonly property string recentUrl: "qrc:/Src/ComponentPage/RecentlyPlayed.qml"
    readonly property string searchUrl: "qrc:/Src/ComponentPage/SearchresultPage.qml"

    property var window: null
    property var overlay: window ? window.contentArea.overlayLoader : null
    property var home: window ? window.contentArea.homeLoader : null

    SignalSpy { id: pushPageSpy; target: BasicConfig; signalName: "pushPage" }
    SignalSpy { id: indexSpy; target: BasicConfig; signalName: "indexchange" }

    function init() {
        BasicConfig.previousPageUrl = ""
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        verify(window, "main window created")
        tryVerify(() => window.visible)
        pushPageSpy.clear()
        indexSpy.clear()
    }

    function showSettled(url) {
        BasicConfig.pushPage(url)
        tryVerify(() => overlay.item && overlay.item.objectName === BasicConfig.pageName(url) && overlay.opacity === 1)
    }

    function test_pushFromHomeLoadsTheOverlayAtOnce() {
        BasicConfig.pushPage(queueUrl)
        compare(overlay.active, true)
        compare(overlay.item.objectName, "LocalMusic")
        compare(overlay._isOnHome, false)
        compare(overlay._pendingUrl, "")
        compare(BasicConfig.previousPageUrl, homeUrl)
        compare(home.visible, false)
        tryCompare(overlay, "opacity", 1)
        compare(home.item.objectName, "HomePage")
    }

    function test_pushOfThePageShownDoesNothing() {
        showSettled(queueUrl)
        const page = overlay.item
        BasicConfig.previousPageUrl = "marker"
        BasicConfig.pushPage(queueUrl)
        compare(overlay.opacity, 1)
        compare(overlay._pendingUrl, "")
        compare(BasicConfig.previousPageUrl, "marker")
        wait(200)
        compare(overlay.item, page)
    }

    function test_pushOfHomeFadesTheOverlayOut() {
        showSettled(queueUrl)
        BasicConfig.pushPage(homeUrl)
        compare(overlay._isOnHome, true)
        compare(home.visible, true, "the home page shows beneath the fading page")
        compare(BasicConfig.previousPageUrl, homeUrl)
        tryCompare(overlay, "active", false)
        compare(overlay.source.toString(), "")
        compare(home.visible, true)
    }

    function test_pushOfHomeWhileHomeIsShownChangesNothingVisible() {
        BasicConfig.pushPage(homeUrl)
        compare(overlay.active, false)
        compare(home.visible, true)
        wait(200)
        compare(overlay.active, false)
    }

    function test_pendingPageLoadsAfterTheFade() {
        showSettled(queueUrl)
        BasicConfig.pushPage(recentUrl)
        compare(overlay._pendingUrl, recentUrl)
        compare(BasicConfig.previousPageUrl, queueUrl)
        compare(overlay.item.objectName, "LocalMusic", "the old page fades out first")
        compare(home.visible, false, "the home page stays hidden between two other pages")
        tryVerify(() => overlay.item && overlay.item.objectName === "RecentlyPlayed")
        compare(overlay._pendingUrl, "")
        tryCompare(overlay, "opacity", 1)
        compare(home.visible, false)
    }

    function test_searchPageReplacesAtOnceAndThenAsksForTheSearch() {
        let pageAtSignal = ""
        const handler = () => { pageAtSignal = overlay.item ? overlay.item.objectName : "none" }
        BasicConfig.searchKeywordchange.connect(handler)
        BasicConfig.pushsearchsongPage(searchUrl)
        compare(pageAtSignal, "SearchresultPage", "the results page exists when the search is asked for")
        compare(BasicConfig.previousPageUrl, homeUrl)

        showSettled(queueUrl)
        BasicConfig.pushsearchsongPage(searchUrl)
        compare(overlay.item.objectName, "SearchresultPage", "no fade-out of the replaced page")
        compare(BasicConfig.previousPageUrl, queueUrl)
        const page = overlay.item
        BasicConfig.pushsearchsongPage(searchUrl)
        compare(overlay.item, page, "a results page already shown stays loaded")
        BasicConfig.searchKeywordchange.disconnect(handler)
    }

    function test_searchAgainWhileTheResultsFadeOutKeepsThem() {
        BasicConfig.pushsearchsongPage(searchUrl)
        tryCompare(overlay, "opacity", 1)
        BasicConfig.pushPage(homeUrl)
        BasicConfig.pushsearchsongPage(searchUrl)
        wait(300)
        compare(overlay.active, true)
        compare(overlay.item.objectName, "SearchresultPage")
        compare(overlay.opacity, 1)
        compare(home.visible, false)
    }

    function test_goBackWithoutAPreviousPageDoesNothing() {
        BasicConfig.goBack()
        compare(pushPageSpy.count, 0)
        compare(indexSpy.count, 0)
    }

    function test_goBackFromAPlaylistReturnsHomeAndSelectsTheFirstEntry() {
        window.sidebar.currentIndex = -1
        BasicConfig.openPlaylistDetail("collection_3_1", "晴天合集", "http://127.0.0.1/cover.jpg", "介绍")
        compare(BasicConfig.playlistDetailId, "collection_3_1")
        compare(BasicConfig.playlistDetailName, "晴天合集")
        compare(BasicConfig.playlistDetailCover, "http://127.0.0.1/cover.jpg")
        compare(BasicConfig.playlistDetailIntro, "介绍")
        tryVerify(() => overlay.item && overlay.item.objectName === "PlaylistDetailPage")

        BasicConfig.goBack()
        compare(pushPageSpy.signalArguments[pushPageSpy.count - 1][0], homeUrl)
        compare(indexSpy.signalArguments[0][0], 0)
        compare(window.sidebar.currentIndex, 0)
        tryCompare(overlay, "active", false)
    }

    function test_pagesCarryTheirFileNames_data() {
        return [
            { tag: "PlaylistDetailPage", url: "qrc:/Src/ComponentPage/PlaylistDetailPage.qml" },
            { tag: "SearchresultPage", url: searchUrl },
            { tag: "UserPlaylistPage", url: "qrc:/Src/ComponentPage/UserPlaylistPage.qml" },
            { tag: "LocalMusic", url: queueUrl },
            { tag: "RecentlyPlayed", url: recentUrl },
            { tag: "MyfavoriteMusic", url: "qrc:/Src/ComponentPage/MyfavoriteMusic.qml" },
            { tag: "musictogether", url: "qrc:/Src/ComponentPage/musictogether.qml" }
        ]
    }

    function test_pagesCarryTheirFileNames(data) {
        compare(BasicConfig.pageName(data.url), data.tag)
        showSettled(data.url)
        compare(overlay.item.objectName, data.tag)
    }

    function entry(index) {
        return findChild(window.sidebar, "sidebarEntry" + index)
    }

    // The hearts kept on this computer are not the account's playlist "我喜欢": another name, another glyph.
    function test_localFavouritesEntryIsNamedApart() {
        compare(entry(2).label, "本地收藏")
        verify(entry(2).iconSource.toString() !== "qrc:/image/loved.png")
        verify(entry(2).iconSource.toString() !== entry(3).iconSource.toString())
    }

    function test_sidebarClickSelectsAndShowsTheEntryPage() {
        compare(window.sidebar.currentIndex, 0)
        mouseClick(entry(4))
        compare(window.sidebar.currentIndex, 4)
        compare(entry(4).selected, true)
        compare(entry(0).selected, false)
        compare(pushPageSpy.count, 1)
        compare(pushPageSpy.signalArguments[0][0], queueUrl)
        compare(overlay.item.objectName, "LocalMusic")
    }

    function test_sidebarClickOnTheSelectedEntryDoesNothing() {
        mouseClick(entry(4))
        BasicConfig.pushsearchsongPage(searchUrl)
        pushPageSpy.clear()
        mouseClick(entry(4))
        compare(pushPageSpy.count, 0)
        compare(overlay.item.objectName, "SearchresultPage")

        mouseClick(entry(0))
        compare(pushPageSpy.count, 1)
        mouseClick(entry(0))
        compare(pushPageSpy.count, 1)
    }

    function test_indexchangeSelectsAnEntryOrNone() {
        BasicConfig.indexchange(-1)
        compare(window.sidebar.currentIndex, -1)
        for (const index of [0, 1, 3, 4, 5])
            compare(entry(index).selected, false, "entry " + index)
        BasicConfig.indexchange(3)
        compare(entry(3).selected, true)
        mouseClick(entry(0))
        compare(window.sidebar.currentIndex, 0)
        compare(pushPageSpy.count, 1)
    }

    function test_panelsRestWhileThePlayingPageCoversThem() {
        window.lyricsOpened = true
        compare(window.sidebar.visible, true, "the panels show while the page slides up")
        tryCompare(window.playingPageLoader, "y", 0)
        tryCompare(window.sidebar, "visible", false)
        compare(window.contentArea.visible, false)
        window.lyricsOpened = false
        compare(window.sidebar.visible, true, "back before the page slides down")
        compare(window.contentArea.visible, true)
        tryCompare(window.playingPageLoader, "visible", false)
        compare(window.playingPageLoader.item, null, "the playing page is unloaded once it is down")
    }
}
