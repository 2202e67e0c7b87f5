// The login popup: a Vela account logs in with its mobile number and a code the service sends to it by SMS, or with
// its account name and password. One request of each kind at a time: a code request or a login in flight ignores
// further taps and Enter.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import KorvelMusic

Popup {
    id: popup

    property var account: Player.userManager
    property string errorMsg: ""
    // Seconds until another code may be requested; counts on while the popup is closed.
    property int cooldown: 0
    property bool sendingCode: false
    readonly property bool canSendCode: cooldown <= 0 && !sendingCode
    readonly property bool loggingIn: account !== null && account.isLoading
    // Account and password instead of the mobile number and the code.
    property bool passwordMode: false
    readonly property alias phoneField: phoneField
    readonly property alias codeField: codeField
    readonly property alias usernameField: usernameField
    readonly property alias passwordField: passwordField
    readonly property alias sendButton: sendButton
    readonly property alias loginButton: loginButton

    function phoneNumber() {
        const phone = phoneField.text.trim()
        return /^[0-9]{11}$/.test(phone) ? phone : ""
    }

    function requestCode() {
        if (!account || !canSendCode)
            return
        const phone = phoneNumber()
        if (phone === "") {
            errorMsg = qsTr("请输入正确的手机号")
            return
        }
        errorMsg = ""
        sendingCode = true
        account.sendCaptcha(phone)
    }

    function login() {
        if (!account || loggingIn)
            return
        if (passwordMode) {
            // The account checks for empty fields and answers with its own error.
            errorMsg = ""
            account.login(usernameField.text.trim(), passwordField.text)
            return
        }
        const phone = phoneNumber()
        if (phone === "") {
            errorMsg = qsTr("请输入正确的手机号")
            return
        }
        const code = codeField.text.trim()
        if (code === "") {
            errorMsg = qsTr("请输入验证码")
            return
        }
        errorMsg = ""
        account.loginByPhone(phone, code)
    }

    function startCooldown() {
        cooldown = 60
        cooldownTimer.restart()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    height: content.implicitHeight + 56
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle { color: AppTheme.dialogOverlay }

    function firstField() {
        return passwordMode ? usernameField : phoneField
    }

    function switchMode(password) {
        if (passwordMode === password)
            return
        passwordMode = password
        errorMsg = ""
        firstField().forceActiveFocus()
    }

    onOpened: firstField().forceActiveFocus()
    onClosed: errorMsg = ""

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.85; to: 1.0; duration: 200; easing.type: Easing.OutBack }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1.0; to: 0.85; duration: 150; easing.type: Easing.InCubic }
    }

    Timer {
        id: cooldownTimer
        interval: 1000
        repeat: true
        onTriggered: {
            popup.cooldown--
            if (popup.cooldown <= 0)
                stop()
        }
    }

    // Answers count whether the popup is open or not.
    Connections {
        target: popup.account
        function onCaptchaSent(success, msg) {
            popup.sendingCode = false
            if (success)
                popup.startCooldown()
            else
                popup.errorMsg = msg
        }
        function onLoginSuccess() {
            popup.errorMsg = ""
            phoneField.clear()
            codeField.clear()
            usernameField.clear()
            passwordField.clear()
            popup.close()
        }
        function onLoginFailed(error) { popup.errorMsg = error }
    }

    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
    }

    // In the popup's own content item rather than as it, so that the ids below are made with the popup.
    Item {
        anchors.fill: parent
        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 28
            spacing: 16

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("登录Korvel音乐")
                font.family: "黑体"
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.textPrimary
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24

                LoginModeTab {
                    objectName: "codeModeTab"
                    text: qsTr("验证码登录")
                    selected: !popup.passwordMode
                    onTapped: popup.switchMode(false)
                }

                LoginModeTab {
                    objectName: "passwordModeTab"
                    text: qsTr("密码登录")
                    selected: popup.passwordMode
                    onTapped: popup.switchMode(true)
                }
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: popup.passwordMode ? qsTr("使用账号和密码登录") : qsTr("验证码登录，无需密码")
                font.family: "黑体"
                font.pixelSize: 12
                color: AppTheme.textMuted
            }

            LoginField {
                id: phoneField
                objectName: "phoneField"
                visible: !popup.passwordMode
                width: parent.width
                placeholderText: qsTr("请输入手机号")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: 11
                onAccepted: codeField.forceActiveFocus()
            }

            Row {
                visible: !popup.passwordMode
                width: parent.width
                spacing: 10

                LoginField {
                    id: codeField
                    objectName: "codeField"
                    width: parent.width - 120
                    placeholderText: qsTr("请输入验证码")
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    onAccepted: popup.login()
                }

                AccentButton {
                    id: sendButton
                    objectName: "sendCodeButton"
                    width: 110
                    height: 42
                    active: popup.canSendCode
                    text: popup.cooldown > 0 ? popup.cooldown + "s" : qsTr("获取验证码")
                    font.pixelSize: 13
                    onTapped: popup.requestCode()
                }
            }

            LoginField {
                id: usernameField
                objectName: "usernameField"
                visible: popup.passwordMode
                width: parent.width
                placeholderText: qsTr("请输入账号")
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: passwordField.forceActiveFocus()
            }

            LoginField {
                id: passwordField
                objectName: "passwordField"
                visible: popup.passwordMode
                width: parent.width
                placeholderText: qsTr("请输入密码")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onAccepted: popup.login()
            }

            Text {
                objectName: "loginError"
                width: parent.width
                // Always in the column, one line high when empty, so that the popup does not jump when an error
                // appears.
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: popup.errorMsg
                font.family: "黑体"
                font.pixelSize: 12
                color: AppTheme.errorColor
            }

            AccentButton {
                id: loginButton
                objectName: "loginButton"
                width: parent.width
                height: 42
                active: !popup.loggingIn
                text: popup.loggingIn ? qsTr("登录中...") : qsTr("登录")
                font.weight: Font.Medium
                onTapped: popup.login()
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("使用Vela音乐账号登录")
                font.family: "黑体"
                font.pixelSize: 11
                color: AppTheme.textDim
            }
        }
    }

    // Above the content, 12 from the top-right corner.
    CircleButton {
        objectName: "loginCloseButton"
        x: popup.width - width - 12
        y: 12
        z: 1
        width: 28
        height: 28
        hoverColor: AppTheme.iconButtonHover

        Text {
            anchors.centerIn: parent
            text: "×"
            font.family: "黑体"
            font.pixelSize: 18
            color: AppTheme.textMuted
        }
        onTapped: popup.close()
    }
}
