import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Rightpage/AccountLogic.js" as AccountLogic

// The account area of the main window's top bar and its user menu, with the real account object against the
// loopback service.
TestCase {
    id: testCase
    name: "AccountArea"
    when: windowShown

    readonly property string detailPath: "/api/user/detail"
    property var window: null

    SignalSpy { id: loggedIn; target: userManager; signalName: "loginSuccess" }
    SignalSpy { id: profileArrived; target: userManager; signalName: "userDetailReceived" }

    function logIn(vip, pic, nickname) {
        testServer.answerJson("/api/login/cellphone", JSON.stringify({ status: 1, data: {
            token: "t", userid: 812, nickname: nickname || "小明", pic: pic, is_vip: vip ? 1 : 0 } }))
        loggedIn.clear()
        userManager.loginByPhone("13800138000", "246810")
        loggedIn.wait(5000)
    }

    function init() {
        profileArrived.clear()
        testServer.answerJson(detailPath, JSON.stringify({ status: 1, data: { userid: 812, province: "浙江",
            city: "杭州", descri: "爱听歌", follows: 3, fans: 12, friends: 1, birthday: "1999-09-09",
            occupation: "学生" } }), 300)
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
    }

    function cleanup() {
        userManager.logout()
        window = null
    }

    function item(name) {
        return findChild(window.contentArea, name)
    }

    function menuItem(name) {
        return findChild(item("userMenu").contentItem, name)
    }

    function test_guestAreaOpensTheLoginPopup() {
        compare(item("nicknameText").text, "未登录")
        mouseClick(item("nicknameText"))
        tryCompare(window.loginPopup, "opened", true)
        compare(item("userMenu"), null, "the menu is not even made")
    }

    function test_menuShowsTheCachedProfileAtOnceThenTheFreshOne() {
        logIn(true, "qrc:/image/touxi.jpg")
        tryCompare(item("avatarPicture"), "visible", true)
        userManager.cacheUserDetail({ data: { userid: 812, province: "上海", city: "上海", fans: 7 } })
        mouseClick(item("avatarButton"))
        tryCompare(item("userMenu"), "opened", true)
        compare(menuItem("menuRegion").text, "上海", "a city equal to its province shows once")
        compare(menuItem("fansCell").value, "7")
        compare(menuItem("followsCell").value, "0", "a missing value shows 0")
        compare(menuItem("vipBadge").visible, true)
        compare(menuItem("birthdayRow").visible, false)

        tryCompare(menuItem("menuRegion"), "text", "浙江 · 杭州", 15000, "the fresh profile replaces the cached one")
        compare(menuItem("fansCell").value, "12")
        compare(menuItem("menuSignature").text, "爱听歌")
        compare(menuItem("birthdayRow").visible, true)
        compare(menuItem("occupationRow").visible, true)

        mouseClick(item("avatarButton"))
        tryCompare(item("userMenu"), "opened", false, 1000, "a second tap on the avatar closes the menu")
    }

    function test_longNicknameIsCutShortInTheTopBar() {
        const longName = "一位名字特别特别特别特别特别特别特别特别特别长的听众"
        logIn(false, "", longName)
        const nickname = item("nicknameText")
        compare(nickname.text, longName)
        verify(nickname.truncated)
        verify(nickname.width <= 120)
        const searchBox = item("searchBox")
        const area = item("avatarButton")
        verify(area.mapToItem(window.contentArea, 0, 0).x > searchBox.mapToItem(window.contentArea, 0, 0).x
               + searchBox.width, "the account area stays clear of the search box")
        mouseClick(item("avatarButton"))
        tryCompare(item("userMenu"), "opened", true)
        verify(menuItem("menuNickname").truncated)
    }

    function test_menuClosesOnAPressOutsideAndOnEscape() {
        logIn(false, "")
        compare(item("avatarPicture").visible, false, "no avatar: the generic glyph")
        mouseClick(item("avatarButton"))
        const menu = item("userMenu")
        tryCompare(menu, "opened", true)
        compare(menuItem("vipBadge").visible, false)
        mouseClick(window.contentArea, 400, 400)
        tryCompare(menu, "opened", false)
        mouseClick(item("avatarButton"))
        tryCompare(menu, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "opened", false)
    }

    // An answer still on its way at logout belongs to the user who left.
    function test_lateProfileAfterLogoutIsNotShown() {
        logIn(false, "")
        mouseClick(item("avatarButton"))
        tryCompare(item("userMenu"), "opened", true)
        userManager.logout()
        compare(item("userMenu").opened, false)
        profileArrived.wait(3000)
        compare(item("userMenu").profile, null)
    }

    // A stored session is refreshed 1.5 s after the window opens; the service refusing it ends the session and asks
    // the user to log in again.
    function test_refusedRefreshAtStartOpensTheLoginPopup() {
        logIn(false, "")
        testServer.answerJson("/api/login/token", JSON.stringify({ status: 0, error_code: 20018 }))
        // Started afresh: the window of the run before goes first, with its own refresh still due, which on a slow
        // machine would reach the service within the new window's first 1.5 s.
        window.destroy()
        tryVerify(() => window === null)
        const before = testServer.requestCount("/api/login/token")
        const component = Qt.createComponent("qrc:/main.qml")
        const createdAt = Date.now()
        const restarted = createTemporaryObject(component, null)
        let askedAfter = -1
        tryVerify(() => {
            if (askedAfter < 0 && testServer.requestCount("/api/login/token") > before)
                askedAfter = Date.now() - createdAt
            return askedAfter >= 0
        }, 5000)
        // A slow machine only makes this later; a coarse timer may fire up to 5 % early.
        verify(askedAfter >= 1400, "refreshed after " + askedAfter + " ms, not after 1.5 s")
        tryVerify(() => restarted.loginPopup !== null && restarted.loginPopup.opened, 3000)
        compare(testServer.lastQueryValue("/api/login/token", "userid"), "812")
        compare(userManager.isLoggedIn, false)
        compare(findChild(restarted.contentArea, "nicknameText").color, AppTheme.textSecondary)
    }

    function test_themeButtonSwitchesTheThemeAndItsGlyph() {
        const wasDark = AppTheme.isDark
        const button = item("themeButton")
        compare(button.glyph, wasDark ? "qrc:/image/moon_line.png" : "qrc:/image/sun_line.png")
        mouseClick(button)
        compare(AppTheme.isDark, !wasDark)
        compare(button.glyph, wasDark ? "qrc:/image/sun_line.png" : "qrc:/image/moon_line.png")
        mouseClick(button)
        compare(AppTheme.isDark, wasDark)
    }

    function test_regionLine_data() {
        return [
            { tag: "no profile", profile: null, text: "加载中..." },
            { tag: "province and city", profile: { province: "广东", city: "深圳" }, text: "广东 · 深圳" },
            { tag: "same name", profile: { province: "北京", city: "北京" }, text: "北京" },
            { tag: "only a city", profile: { city: "深圳" }, text: "深圳" },
            { tag: "neither", profile: { province: "", city: "" }, text: "未知地区" }
        ]
    }

    function test_regionLine(data) {
        compare(AccountLogic.regionText(data.profile), data.text)
    }

    function test_profileForTheUser_data() {
        return [
            { tag: "wrapped in data", answer: { data: { userid: 5, fans: 1 } }, shown: true },
            { tag: "top level", answer: { fans: 1 }, shown: true },
            { tag: "another user", answer: { data: { userid: 6 } }, shown: false },
            { tag: "empty", answer: {}, shown: false }
        ]
    }

    function test_profileForTheUser(data) {
        compare(AccountLogic.profileFor(data.answer, "5") !== null, data.shown)
    }
}
