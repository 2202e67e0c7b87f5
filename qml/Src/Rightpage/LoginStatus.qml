// The account area of the top bar: avatar and nickname (the user menu for a logged-in user, the login popup for a
// guest), the message and settings buttons and the theme button.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "AccountLogic.js" as AccountLogic
import KorvelMusic

Row {
    id: area

    property var account: Player.userManager
    readonly property bool loggedIn: account !== null && account.isLoggedIn
    // Made the first time it opens (null until then).
    readonly property var userMenu: menuMaker.item

    function avatarTapped() {
        if (!loggedIn)
            BasicConfig.loginRequested()
        else if (userMenu && userMenu.opened)
            userMenu.close()
        else
            menuMaker.made().open()
    }

    // The cached profile at once, then the fresh one; as the menu opens.
    function showProfile() {
        const cached = AccountLogic.profileFor(account.loadCachedUserDetail(), account.userid)
        if (cached)
            userMenu.profile = cached
        account.fetchUserDetail()
    }

    spacing: 15
    height: 28

    Connections {
        target: area.account
        function onUserDetailReceived(data) {
            const profile = AccountLogic.profileFor(data, area.account.userid)
            if (area.loggedIn && profile && area.userMenu)
                area.userMenu.profile = profile
        }
        // What the menu holds belongs to the user who was logged in; the next one must not see it.
        function onLoginStatusChanged() {
            if (!area.loggedIn && area.userMenu) {
                area.userMenu.close()
                area.userMenu.profile = null
            }
        }
    }

    TopBarButton {
        id: avatarButton
        objectName: "avatarButton"
        glyph: area.loggedIn && area.account.avatarUrl !== "" ? "" : "qrc:/image/user_line.png"
        glyphSize: 20
        onTapped: area.avatarTapped()

        RoundCover {
            objectName: "avatarPicture"
            anchors.centerIn: parent
            width: 26
            height: 26
            visible: area.loggedIn && area.account.avatarUrl !== ""
            source: visible ? area.account.avatarUrl : ""
            sourceSize: Qt.size(52, 52)
        }

        // As large as the button, so that the menu's place and "a press outside its parent" are the button's.
        MadeWhenWanted {
            id: menuMaker
            anchors.fill: parent
            document: "qrc:/Src/Rightpage/UserMenu.qml"
            initialProperties: ({ objectName: "userMenu", account: area.account, x: -100, y: avatarButton.height + 6 })
        }

        Connections {
            target: area.userMenu
            function onAboutToShow() { area.showProfile() }
            function onLogoutRequested() { area.account.logout() }
        }
    }

    Text {
        objectName: "nicknameText"
        // A long nickname must not push the row over the search box.
        width: Math.min(implicitWidth, 120)
        elide: Text.ElideRight
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        verticalAlignment: Text.AlignVCenter
        text: area.account ? area.account.nickname : qsTr("未登录")
        font.family: "黑体"
        font.pixelSize: 13
        color: area.loggedIn ? AppTheme.textPrimary : AppTheme.textSecondary
        // Logged out it opens the login popup; logged in it reads the account's name.
        Accessible.role: area.loggedIn ? Accessible.StaticText : Accessible.Button
        Accessible.name: area.loggedIn ? text : qsTr("登录")
        Accessible.onPressAction: if (!area.loggedIn) BasicConfig.loginRequested()

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (!area.loggedIn) BasicConfig.loginRequested()
        }
    }

    TopBarButton {
        objectName: "messageButton"
        glyph: "qrc:/image/mail_line.png"
    }

    TopBarButton {
        objectName: "settingsButton"
        glyph: "qrc:/image/setting_line.png"
        onTapped: BasicConfig.openSettings()
    }

    TopBarButton {
        objectName: "themeButton"
        glyph: AppTheme.isDark ? "qrc:/image/moon_line.png" : "qrc:/image/sun_line.png"
        onTapped: AppTheme.toggleTheme()
    }
}
