import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The login popup of the main window with the real account object against the loopback service, which stages slow,
// failing and refused answers.
TestCase {
    id: testCase
    name: "LoginPopup"
    when: windowShown

    readonly property string captchaPath: "/api/captcha/sent"
    readonly property string loginPath: "/api/login/cellphone"
    readonly property string passwordLoginPath: "/api/login"
    readonly property string sessionAnswer: JSON.stringify({ status: 1, data: { token: "t-1", userid: 812,
                                                             nickname: "小明", pic: "", is_vip: 0 } })
    property var window: null
    readonly property var popup: window ? window.loginPopup : null

    function init() {
        testServer.answerJson(captchaPath, JSON.stringify({ status: 1 }))
        testServer.answerJson(loginPath, sessionAnswer)
        testServer.answerJson(passwordLoginPath, sessionAnswer)
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
        window.requestActivate()
        tryVerify(() => window.active)
        BasicConfig.loginRequested()
        tryCompare(popup, "opened", true)
        tryVerify(() => popup.phoneField.activeFocus, 1000, "the mobile field takes the focus")
    }

    function cleanup() {
        userManager.logout()
        window = null
    }

    function type(text) {
        for (const character of text)
            keyClick(character)
    }

    function fillIn(phone, code) {
        popup.phoneField.text = phone
        popup.codeField.text = code
    }

    function errorText() {
        const error = findChild(popup.contentItem, "loginError")
        return error.visible ? error.text : ""
    }

    function test_mobileNumberIsCheckedBeforeAnyRequest_data() {
        return [
            { tag: "10 digits", phone: "1380013800", sent: false },
            { tag: "a letter", phone: "1380013800a", sent: false },
            { tag: "empty", phone: "", sent: false },
            { tag: "11 digits", phone: "13800138000", sent: true }
        ]
    }

    function test_mobileNumberIsCheckedBeforeAnyRequest(data) {
        const codesBefore = testServer.requestCount(captchaPath)
        const loginsBefore = testServer.requestCount(loginPath)
        fillIn(data.phone, "246810")
        mouseClick(popup.sendButton)
        mouseClick(popup.loginButton)
        if (data.sent) {
            tryCompare(popup, "visible", false)
            compare(testServer.requestCount(captchaPath), codesBefore + 1)
            compare(testServer.lastQueryValue(captchaPath, "mobile"), data.phone)
            compare(testServer.lastQueryValue(loginPath, "code"), "246810")
        } else {
            compare(errorText(), "请输入正确的手机号")
            wait(200)
            compare(testServer.requestCount(captchaPath), codesBefore)
            compare(testServer.requestCount(loginPath), loginsBefore)
        }
    }

    function test_codeIsRequiredBeforeLogin() {
        const before = testServer.requestCount(loginPath)
        fillIn("13800138000", "   ")
        mouseClick(popup.loginButton)
        compare(errorText(), "请输入验证码")
        wait(200)
        compare(testServer.requestCount(loginPath), before)
    }

    // A double tap on the send button while the first request is on its way must not send a second code.
    function test_oneCodeRequestAtATime() {
        testServer.answerJson(captchaPath, JSON.stringify({ status: 1 }), 600)
        const before = testServer.requestCount(captchaPath)
        fillIn("13800138000", "")
        mouseClick(popup.sendButton)
        mouseClick(popup.sendButton)
        compare(popup.sendButton.active, false)
        compare(popup.sendButton.text, "获取验证码")
        tryCompare(popup, "cooldown", 60, 3000)
        compare(testServer.requestCount(captchaPath), before + 1)
        mouseClick(popup.sendButton)
        compare(popup.sendButton.text, "60s")
        // A second of the cooldown later, a code request of that press would long have reached the server.
        tryCompare(popup.sendButton, "text", "59s", 3000)
        compare(testServer.requestCount(captchaPath), before + 1)
        compare(popup.sendButton.color, AppTheme.textMuted)
        compare(errorText(), "")
    }

    function test_cooldownCountsDownAndSurvivesClosing() {
        fillIn("13800138000", "")
        mouseClick(popup.sendButton)
        tryCompare(popup, "cooldown", 60)
        popup.close()
        tryCompare(popup, "visible", false)
        tryCompare(popup, "cooldown", 59, 2000)
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.sendButton.text, "59s")
        compare(popup.sendButton.active, false)

        popup.cooldown = 1
        tryCompare(popup.sendButton, "text", "获取验证码", 2000)
        compare(popup.sendButton.active, true)
        tryCompare(popup.sendButton, "color", AppTheme.accent)
    }

    function test_refusedCodeRequestShowsTheServiceText() {
        testServer.answerJson(captchaPath, JSON.stringify({ status: 0, error_code: 30768, message: "发送太频繁" }))
        fillIn("13800138000", "")
        mouseClick(popup.sendButton)
        tryCompare(popup, "errorMsg", "发送太频繁")
        compare(errorText(), "发送太频繁")
        compare(popup.cooldown, 0)
        compare(popup.sendButton.active, true, "another code may be asked for at once")
    }

    // Enter in the code field and the login button share the button's guard: one login request at a time.
    function test_enterStartsOneLoginAtATime() {
        testServer.answerJson(loginPath, JSON.stringify({ status: 0, error_code: 5 }), 600)
        const before = testServer.requestCount(loginPath)
        popup.phoneField.text = "13800138000"
        mouseClick(popup.codeField)
        type("246810")
        keyClick(Qt.Key_Return)
        compare(popup.loginButton.text, "登录中...")
        compare(popup.loginButton.active, false)
        keyClick(Qt.Key_Return)
        mouseClick(popup.loginButton)
        tryCompare(popup, "errorMsg", "登录失败 (错误码: 5)", 3000)
        compare(testServer.requestCount(loginPath), before + 1)
        compare(popup.loginButton.text, "登录")
        compare(popup.visible, true)
    }

    function test_enterInTheMobileFieldMovesToTheCode() {
        type("13800138000")
        keyClick(Qt.Key_Return)
        compare(popup.codeField.activeFocus, true)
    }

    function test_networkFailureIsShown() {
        testServer.answerJson(loginPath, "{}", 0, 500)
        fillIn("13800138000", "246810")
        mouseClick(popup.loginButton)
        tryVerify(() => popup.errorMsg.startsWith("网络错误: "))
        compare(userManager.isLoggedIn, false)
    }

    function test_successClosesWithEmptyFieldsAndShowsTheUser() {
        fillIn(" 13800138000", "246810")
        mouseClick(popup.loginButton)
        compare(errorText(), "请输入正确的手机号", "the field holds at most 11 characters, blanks included")
        fillIn("13800138000", "246810")
        mouseClick(popup.loginButton)
        tryCompare(popup, "visible", false)
        compare(popup.phoneField.text, "")
        compare(popup.codeField.text, "")
        compare(popup.errorMsg, "")
        compare(testServer.lastQueryValue(loginPath, "code"), "246810")
        const nickname = findChild(window.contentArea, "nicknameText")
        compare(nickname.text, "小明")
        compare(nickname.color, AppTheme.textPrimary)
        compare(findChild(window.contentArea, "avatarPicture").visible, false, "no avatar: the generic glyph")
    }

    function switchToPassword() {
        mouseClick(findChild(popup.contentItem, "passwordModeTab"))
        compare(popup.passwordMode, true)
        verify(!popup.phoneField.visible && popup.usernameField.visible && popup.passwordField.visible)
        tryVerify(() => popup.usernameField.activeFocus, 1000, "the account field takes the focus")
    }

    function test_passwordLogin_data() {
        return [
            { tag: "no account", username: "", password: "korvel", sent: false, error: "用户名或密码不能为空" },
            { tag: "no password", username: "demo", password: "", sent: false, error: "用户名或密码不能为空" },
            { tag: "refused", username: "demo", password: "wrong", sent: true,
              answer: { status: 0, error_code: 20010, message: "账号或密码错误" }, error: "账号或密码错误" },
            { tag: "accepted", username: " demo ", password: "korvel", sent: true, answer: null, error: "" }
        ]
    }

    function test_passwordLogin(data) {
        if (data.answer)
            testServer.answerJson(passwordLoginPath, JSON.stringify(data.answer))
        const before = testServer.requestCount(passwordLoginPath)
        switchToPassword()
        type(data.username)
        keyClick(Qt.Key_Return)
        compare(popup.passwordField.activeFocus, true, "Enter in the account field moves to the password")
        type(data.password)
        compare(popup.passwordField.displayText.indexOf(data.password || "-"), -1, "the password is not shown")
        keyClick(Qt.Key_Return)
        if (!data.sent) {
            tryCompare(popup, "errorMsg", data.error)
            compare(errorText(), data.error)
            wait(200)
            compare(testServer.requestCount(passwordLoginPath), before)
            return
        }
        if (data.error !== "") {
            tryCompare(popup, "errorMsg", data.error, 3000)
            compare(popup.visible, true)
            compare(userManager.isLoggedIn, false)
        } else {
            tryCompare(popup, "visible", false)
            compare(testServer.lastQueryValue(passwordLoginPath, "username"), "demo")
            compare(testServer.lastQueryValue(passwordLoginPath, "password"), "korvel")
            compare(popup.usernameField.text, "")
            compare(popup.passwordField.text, "")
            compare(findChild(window.contentArea, "nicknameText").text, "小明")
        }
        compare(testServer.requestCount(passwordLoginPath), before + 1)
    }

    function test_passwordLoginOneAtATime() {
        testServer.answerJson(passwordLoginPath, JSON.stringify({ status: 0, error_code: 5 }), 600)
        const before = testServer.requestCount(passwordLoginPath)
        switchToPassword()
        popup.usernameField.text = "demo"
        mouseClick(popup.passwordField)
        type("korvel")
        keyClick(Qt.Key_Return)
        compare(popup.loginButton.text, "登录中...")
        keyClick(Qt.Key_Return)
        mouseClick(popup.loginButton)
        tryCompare(popup, "errorMsg", "登录失败 (错误码: 5)", 3000)
        compare(testServer.requestCount(passwordLoginPath), before + 1)
        // Back to the code: the error of the other way goes.
        mouseClick(findChild(popup.contentItem, "codeModeTab"))
        compare(popup.errorMsg, "")
        tryVerify(() => popup.phoneField.activeFocus)
    }

    function test_errorLineDoesNotMoveThePopup() {
        tryVerify(() => popup.opacity === 1 && popup.scale === 1)
        const height = popup.height
        const loginButtonY = popup.loginButton.mapToItem(null, 0, 0).y
        fillIn("123", "")
        mouseClick(popup.sendButton)
        compare(errorText(), "请输入正确的手机号")
        compare(popup.height, height)
        compare(popup.loginButton.mapToItem(null, 0, 0).y, loginButtonY)
    }

    function test_escapeClosesAndForgetsTheError() {
        fillIn("123", "")
        mouseClick(popup.sendButton)
        compare(errorText(), "请输入正确的手机号")
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        compare(popup.errorMsg, "")
    }
}
