import QtQuick
import QtTest

// What the main window does at start with the logic objects: hot search, recommendations, the automatic update check,
// the login prompt after a failed token refresh, and the update button.
TestCase {
    id: testCase
    name: "MainWindowStartup"
    when: windowShown

    Component { id: signalSpy; SignalSpy {} }

    function createMainWindow() {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
        return window
    }

    function test_asksForHotSearchAndMissingRecommendationsOnce() {
        createMainWindow()
        tryVerify(() => hostSearch.items.length === 1)
        compare(hostSearch.items[0].keyword, "晴天")
        tryVerify(() => recommendation.topSongsQml.length === 1 && recommendation.topPlaylistsQml.length === 1)
        compare(testServer.requestCount("/api/top/song"), 1)
        compare(testServer.requestCount("/api/top/playlist"), 1)

        createMainWindow()
        tryVerify(() => testServer.requestCount("/api/search/hot") === 2)
        compare(testServer.requestCount("/api/top/song"), 1, "songs already held are not fetched again")
        compare(testServer.requestCount("/api/top/playlist"), 1)
    }

    function test_failedTokenRefreshOpensTheLoginPopup() {
        const window = createMainWindow()
        compare(window.loginPopup, null, "the popup is made when it is first wanted")
        userManager.tokenRefreshResult(true)
        compare(window.loginPopup, null, "a refresh that worked wants no login")
        userManager.tokenRefreshResult(false)
        const popup = window.loginPopup
        compare(popup.objectName, "loginPopup")
        compare(popup.visible, true)
        const opened = signalSpy.createObject(testCase, { target: popup, signalName: "aboutToShow" })
        popup.close()
        tryCompare(popup, "visible", false)
        userManager.tokenRefreshResult(false)
        compare(popup.visible, true, "every later failure opens it too")
        compare(opened.count, 1)
        compare(window.loginPopup, popup, "the one popup, made once")
    }

    function test_noRefreshWithoutAStoredLogin() {
        compare(userManager.isLoggedIn, false)
        createMainWindow()
        wait(1800)
        compare(testServer.requestCount("/api/login/token"), 0)
    }

    function test_automaticUpdateCheckAfterFiveSeconds() {
        const before = testServer.requestCount("/api/app/checkupdate")
        const window = createMainWindow()
        window.autoCheckUpdate = false
        tryVerify(() => testServer.requestCount("/api/app/checkupdate") === before + 1, 8000)
        compare(window.autoCheckUpdate, true)
    }

    function test_updateButtonChecksByHand() {
        const before = testServer.requestCount("/api/app/checkupdate")
        const window = createMainWindow()
        compare(findChild(window.sidebar, "updateVersion").text, "v" + appUpdater.currentVersion)
        mouseClick(findChild(window.sidebar, "updateButton"))
        compare(window.autoCheckUpdate, false)
        tryVerify(() => testServer.requestCount("/api/app/checkupdate") === before + 1)
    }
}
