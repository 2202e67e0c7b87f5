import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// A user logs in by SMS code against the demo service in the real main window: the account area, the user menu's
// profile and the user's 48 playlists (three pages) with the songs of one; then logs out, and the next account sees
// nothing of the first.
TestCase {
    id: testCase
    name: "AccountAgainstTheDemoService"
    when: windowShown

    property var window: null

    SignalSpy { id: loginSucceeded; target: userManager; signalName: "loginSuccess" }
    SignalSpy { id: profileArrived; target: userManager; signalName: "userDetailReceived" }

    function init() {
        loginSucceeded.clear()
        profileArrived.clear()
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
        window.requestActivate()
        tryVerify(() => window.active)
    }

    function cleanup() {
        userManager.logout()
        window = null
    }

    function topBar(name) {
        return findChild(window.contentArea, name)
    }

    function typeInto(field, text) {
        mouseClick(field)
        tryVerify(() => field.activeFocus)
        for (const character of text)
            keyClick(character)
        compare(field.text, text)
    }

    // The whole way a user goes: the nickname opens the popup, a code is sent and typed, the login button. The
    // service accepts its fixed code without one sent, so a second login within the code's cooldown needs none.
    function logInAs(mobile) {
        mouseClick(topBar("nicknameText"))
        tryVerify(() => window.loginPopup !== null)
        const popup = window.loginPopup
        tryCompare(popup, "opened", true)
        typeInto(popup.phoneField, mobile)
        if (popup.cooldown === 0) {
            mouseClick(popup.sendButton)
            tryCompare(popup, "cooldown", 60)
            compare(popup.sendButton.text, "60s")
        }
        typeInto(popup.codeField, demoSmsCode)
        loginSucceeded.clear()
        mouseClick(popup.loginButton)
        loginSucceeded.wait(5000)
        tryCompare(popup, "visible", false)
        compare(popup.phoneField.text, "")
        compare(popup.codeField.text, "")
        compare(userManager.isLoggedIn, true)
    }

    function openUserMenu() {
        mouseClick(topBar("avatarButton"))
        const menu = topBar("userMenu")
        tryCompare(menu, "opened", true)
        return menu
    }

    function openUserPlaylists() {
        mouseClick(findChild(window.sidebar, "sidebarEntry3"))
        tryVerify(() => window.contentArea.overlayLoader.item
                  && window.contentArea.overlayLoader.item.objectName === "UserPlaylistPage")
        return window.contentArea.overlayLoader.item
    }

    function scrollToEnd(view) {
        view.positionViewAtEnd()
    }

    function test_loginShowsTheAccountItsProfileAndItsPlaylists() {
        compare(topBar("nicknameText").text, "未登录")
        compare(topBar("nicknameText").color, AppTheme.textSecondary)

        logInAs("13800138000")
        const nickname = topBar("nicknameText")
        verify(userManager.nickname !== "未登录")
        compare(nickname.text, userManager.nickname)
        compare(nickname.color, AppTheme.textPrimary)
        tryCompare(topBar("avatarPicture"), "visible", true)

        // No profile cached yet: the menu says it is loading until the service answers.
        profileArrived.clear()
        const menu = openUserMenu()
        compare(findChild(menu.contentItem, "menuRegion").text, "加载中...")
        compare(findChild(menu.contentItem, "menuNickname").text, userManager.nickname)
        profileArrived.wait(5000)
        const profile = profileArrived.signalArguments[0][0].data
        verify(profile.province !== "")
        const region = findChild(menu.contentItem, "menuRegion").text
        verify(region.startsWith(profile.province), region)
        compare(findChild(menu.contentItem, "fansCell").value, String(profile.fans))
        compare(findChild(menu.contentItem, "followsCell").value, String(profile.follows))
        compare(findChild(menu.contentItem, "friendsCell").value, String(profile.friends))
        compare(findChild(menu.contentItem, "menuSignature").text, profile.descri)
        mouseClick(topBar("avatarButton"))
        tryCompare(menu, "opened", false)

        // The playlists arrive 20 at a time as the list is scrolled: 48 in three pages.
        const page = openUserPlaylists()
        tryVerify(() => page.playlists.length === 20, 5000)
        tryVerify(() => {
            scrollToEnd(page.playlistView)
            return page.playlists.length === 48 && !page.isLoadingMorePlaylists
        }, 10000)
        compare(page.hasMorePlaylists, false)
        scrollToEnd(page.playlistView)
        tryCompare(findChild(page.playlistView, "playlistsFooter"), "text", "共 48 个歌单")

        // "我喜欢" holds every demo song: 30, then the rest when scrolled to the end.
        page.playlistView.positionViewAtBeginning()
        const liked = findChild(page.playlistView, "playlistRow0")
        compare(liked.name, "我喜欢")
        mouseClick(liked)
        compare(page.viewState, "detail")
        compare(findChild(page.songView, "listName").text, "我喜欢")
        tryVerify(() => page.currentSongs.length === 30, 5000)
        const total = page.currentListCount
        verify(total >= 45, "count " + total)
        compare(findChild(page.songView, "listCount").text, "共" + total + "首")
        tryVerify(() => {
            scrollToEnd(page.songList)
            return page.currentSongs.length === total && !page.isLoadingMoreSongs
        }, 10000)
        scrollToEnd(page.songList)
        tryCompare(findChild(page.songList, "songsFooter"), "text", "已加载全部 " + total + " 首")
        const first = page.currentSongs[0]
        verify(first.title !== "" && first.singername !== "" && first.songhash !== "")
        verify(/^\d\d:\d\d$/.test(first.duration), first.duration)

        // Play-all plays this playlist.
        mouseClick(page.playAllButton)
        compare(playlistmanager.playlistcount, total)
        tryCompare(playlistmanager, "currentSonghash", first.songhash)
        playlistmanager.playstop()
    }

    function test_logoutReturnsToTheGuestAndTheNextAccountSeesNothingOfTheFirst() {
        logInAs("13900139001")
        const firstUser = userManager.userid
        profileArrived.clear()
        let menu = openUserMenu()
        profileArrived.wait(5000)
        const firstRegion = findChild(menu.contentItem, "menuRegion").text
        verify(firstRegion !== "加载中...")
        const page = openUserPlaylists()
        tryVerify(() => page.playlists.length === 20, 5000)
        const firstPlaylists = page.playlists.map(p => p.global_collection_id)

        // The menu's logout entry.
        menu = openUserMenu()
        mouseClick(findChild(menu.contentItem, "logoutEntry"))
        tryCompare(menu, "opened", false)
        compare(userManager.isLoggedIn, false)
        compare(topBar("nicknameText").text, "未登录")
        compare(topBar("nicknameText").color, AppTheme.textSecondary)
        compare(topBar("avatarPicture").visible, false)
        compare(page.playlists.length, 0)
        compare(findChild(page, "guestView").visible, true)
        compare(menu.profile, null)

        // A guest's avatar and the page's button open the login popup rather than the menu.
        mouseClick(topBar("avatarButton"))
        tryCompare(window.loginPopup, "opened", true)
        compare(menu.opened, false)
        window.loginPopup.close()
        tryCompare(window.loginPopup, "visible", false)

        logInAs("13700137002")
        verify(userManager.userid !== firstUser)
        // The cache files still hold the first user's answers; none of it shows for the second.
        menu = openUserMenu()
        compare(findChild(menu.contentItem, "menuRegion").text, "加载中...")
        tryVerify(() => page.playlists.length === 20, 5000)
        for (const playlist of page.playlists)
            verify(firstPlaylists.indexOf(playlist.global_collection_id) < 0, playlist.global_collection_id)
    }
}
