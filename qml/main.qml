// The main window: three rounded panels (side bar, content area, player bar), the playing page that slides up over
// them, the toasts, and the start-up work that needs the user interface.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "Src/BasicConfig"
import "Src/ComponentPage"
import "Src/Bottompage"
import "Src/Leftpage"
import "Src/Rightpage"
import "Src/ToolWindow"
import KorvelMusic

ApplicationWindow {
    id: mainWindow

    objectName: "mainWindow"
    // The smallest size the layouts are made for; the window grows from there and maximises to the screen.
    width: minimumWidth
    height: minimumHeight
    minimumWidth: 1057
    minimumHeight: 752
    title: qsTr("RADIVEZI")
    color: "transparent"
    flags: Qt.FramelessWindowHint | Qt.Window
    visible: true

    property bool lyricsOpened: false
    property bool autoCheckUpdate: true
    property int panelRadius: 20

    // The logic objects the start-up makes, through the module's `Player`.
    readonly property GetHostSearch hotSearch: Player.hostSearch
    readonly property Recommendation recommendations: Player.recommendation
    readonly property UserManager account: Player.userManager
    readonly property AppUpdater updater: Player.appUpdater
    property var roomClient: Player.websocket
    readonly property string serviceBase: Player.serviceBaseUrl

    // The playing page covers every panel once it is up: nothing beneath it needs to render or animate then.
    readonly property bool panelsCovered: lyricsOpened && playingPageLoader.status === Loader.Ready
                                          && playingPageLoader.y === 0

    // None of these shows on the first screen: each is made the first time it is wanted, and is null until then.
    readonly property var loginPopup: loginMaker.item
    readonly property var updateDialog: updateMaker.item
    readonly property var noticeToast: noticeMaker.item
    readonly property var songToast: songToastMaker.item
    readonly property alias contentArea: contentArea
    readonly property alias sidebar: sidebar
    readonly property alias playerBar: playerBar
    readonly property alias playingPageLoader: playingPageLoader

    function maximise() {
        showMaximized()
        panelRadius = 0
    }

    function restore() {
        showNormal()
        panelRadius = 20
    }

    function fetchStartupData() {
        if (hotSearch)
            hotSearch.fetchhostserachData(serviceBase + "/search/hot")
        if (recommendations) {
            if (recommendations.topSongsQml.length === 0)
                recommendations.fetchTopSongs()
            if (recommendations.topPlaylistsQml.length === 0)
                recommendations.fetchTopPlaylists()
        }
    }

    function releasePageLeftovers() {
        gc()
        Housekeeping.tidyAfterClosing(mainWindow)
    }

    function checkForUpdateAutomatically() {
        if (!updater)
            return
        autoCheckUpdate = true
        updater.checkForUpdate()
    }

    // Each makes its popup or toast if it is not there yet.
    function notices() { return noticeMaker.made() }
    function songToasts() { return songToastMaker.made() }
    function openLogin() { loginMaker.made().open() }
    function presentUpdate(hasUpdate) { updateMaker.made().present(hasUpdate) }

    function showRoomNotice(message, mode) {
        if (mode === "loading")
            notices().showLoading(message)
        else if (mode === "error")
            notices().showError(message)
        else
            notices().showSuccess(message, 1500)
    }

    // The desktop lyrics keep off the player bar while the window shows (they are made after this window and bind
    // to this themselves).
    readonly property rect playerBarOnDesktop: visible && visibility !== Window.Minimized
                                               ? Qt.rect(x, y + height - bottomPanel.height, width, bottomPanel.height)
                                               : Qt.rect(0, 0, 0, 0)

    readonly property bool maximised: visibility === Window.Maximized || visibility === Window.FullScreen

    // The window system may maximise and restore the window itself (a desktop's keyboard shortcut): the corners follow.
    onVisibilityChanged: followVisibility()

    function followVisibility() {
        // Read here rather than from `maximised`, whose binding may not have followed yet.
        const filling = visibility === Window.Maximized || visibility === Window.FullScreen
        if (filling)
            panelRadius = 0
        else if (visibility === Window.Windowed)
            panelRadius = 20
        if (filling || visibility === Window.Windowed)
            WindowMemory.rememberMaximised(filling)
    }

    // The last normal size is what the next start opens with, and what restoring a maximised window comes back to.
    onWidthChanged: normalSizeKeeper.restart()
    onHeightChanged: normalSizeKeeper.restart()

    Timer {
        id: normalSizeKeeper
        interval: 500
        onTriggered: {
            if (mainWindow.visibility === Window.Windowed)
                WindowMemory.rememberNormalSize(Qt.size(mainWindow.width, mainWindow.height))
        }
    }

    // Maximised once the window has been made at its normal size.
    Timer {
        id: maximiseLater
        interval: 0
        onTriggered: mainWindow.maximise()
    }

    Component.onCompleted: {
        const size = WindowMemory.normalSize(Qt.size(minimumWidth, minimumHeight))
        width = Math.min(size.width, Math.max(minimumWidth, Screen.desktopAvailableWidth))
        height = Math.min(size.height, Math.max(minimumHeight, Screen.desktopAvailableHeight))
        x = (Screen.width - width) / 2
        y = (Screen.height - height) / 2
        if (WindowMemory.maximised())
            maximiseLater.start()
        fetchStartupData()
        WindowFocus.releaseOnPressElsewhere(mainWindow)
    }

    // The tray keeps the program running: the window never accepts its own close request.
    onClosing: (close) => { close.accepted = false }

    Timer {
        interval: 1500
        running: true
        onTriggered: {
            if (mainWindow.account && mainWindow.account.isLoggedIn)
                mainWindow.account.refreshToken()
        }
    }

    Timer {
        interval: 5000
        running: true
        onTriggered: mainWindow.checkForUpdateAutomatically()
    }

    Connections {
        target: mainWindow.account
        ignoreUnknownSignals: true
        function onTokenRefreshResult(success) {
            if (!success)
                mainWindow.openLogin()
        }
    }

    Connections {
        target: mainWindow.roomClient
        ignoreUnknownSignals: true
        function onConnectionStateChanged(state) {
            const notice = mainWindow.noticeToast
            if (state === 1)
                mainWindow.notices().showLoading(qsTr("正在连接websocket服务器...."))
            else if (state === 2)
                mainWindow.notices().showSuccess(qsTr("连接成功啦!"), 1000)
            else if (state === 0 && notice && notice.loading && notice.message === qsTr("正在连接websocket服务器...."))
                // The attempt has ended (a retry may follow later): the modal notice must not block the window.
                notice.close()
        }
        function onConnectFail() { mainWindow.notices().showError(qsTr("websocket 连接失败")) }
        function onServerNotice(message, mode) { mainWindow.showRoomNotice(message, mode) }
    }

    Connections {
        target: Player.playlistmanager
        ignoreUnknownSignals: true
        function onPlaybackNotice(text) { mainWindow.notices().showError(text) }
    }

    Connections {
        target: Player.songSaver
        ignoreUnknownSignals: true
        function onSaved(title, path) { mainWindow.songToasts().show(qsTr("已保存到本地音乐")) }
        function onAlreadySaved(title, path) { mainWindow.songToasts().show(qsTr("本地音乐中已有这首歌")) }
        function onWaiting(title) { mainWindow.songToasts().show(qsTr("下载完成后保存")) }
        function onFailed(text) { mainWindow.notices().showError(text) }
    }

    // Keys a player answers anywhere, unless a text field takes them.
    readonly property bool typing: activeFocusItem instanceof TextInput || activeFocusItem instanceof TextEdit

    // The window's root is a focus scope that would hand the focus straight back to the item that had it, so that
    // item lets go first.
    function releaseFocus() {
        if (activeFocusItem && activeFocusItem !== contentItem)
            activeFocusItem.focus = false
        contentItem.forceActiveFocus()
    }

    Shortcut {
        sequence: "Space"
        enabled: !mainWindow.typing
        onActivated: playerBar.playOrPause()
    }
    Shortcut {
        sequence: "Ctrl+Left"
        enabled: !mainWindow.typing
        onActivated: playerBar.playPrevious()
    }
    Shortcut {
        sequence: "Ctrl+Right"
        enabled: !mainWindow.typing
        onActivated: playerBar.playNext()
    }
    Shortcut {
        // Ctrl+F, as StandardKey.Find is on every desktop the player runs on (Qt reads Ctrl as Cmd on macOS).
        sequence: "Ctrl+F"
        onActivated: {
            mainWindow.lyricsOpened = false
            contentArea.searchBox.focusField()
        }
    }
    // Popups and the drop-down close on Escape themselves; this is for the playing page.
    Shortcut {
        sequence: "Escape"
        enabled: mainWindow.lyricsOpened && !mainWindow.typing
        onActivated: mainWindow.lyricsOpened = false
    }

    Connections {
        target: BasicConfig
        // A new page takes the keys away from the search box: typing then goes nowhere unseen.
        function onPushPage(pageUrl) { mainWindow.releaseFocus() }
        function onPushsearchsongPage(pageUrl) { mainWindow.releaseFocus() }
        function onNotice_error(errormessages) { mainWindow.notices().showError(errormessages) }
        function onSongAdded(songname) { mainWindow.songToasts().show(songname) }
        function onLoginRequested() { mainWindow.openLogin() }
        function onPlayQueueRequested() { mainWindow.lyricsOpened = false }
    }

    // A manual check always shows its result; the automatic one only a newer version.
    Connections {
        target: mainWindow.updater
        ignoreUnknownSignals: true
        function onCheckFinished(hasUpdate) {
            if (hasUpdate || !mainWindow.autoCheckUpdate)
                mainWindow.presentUpdate(hasUpdate)
        }
    }

    WindowDragArea {
        id: windowDragArea
        objectName: "windowDragArea"
        anchors.fill: parent
        targetWindow: mainWindow
        onRestoredFromMaximised: mainWindow.panelRadius = 20
        onBlankClicked: BasicConfig.bkanAreaClicked()
    }

    Panel {
        id: sidebarPanel
        radius: mainWindow.panelRadius
        visible: !mainWindow.panelsCovered
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.bottom: bottomPanel.top
        width: 200
        color: AppTheme.bgSidebar
        squareTopRight: true
        squareBottomLeft: true
        squareBottomRight: true

        Leftpage {
            id: sidebar
            anchors.fill: parent
            currentVersion: mainWindow.updater ? mainWindow.updater.currentVersion : ""
            onUpdateCheckRequested: {
                if (!mainWindow.updater)
                    return
                mainWindow.autoCheckUpdate = false
                mainWindow.updater.checkForUpdate()
            }
        }
    }

    Panel {
        id: contentPanel
        radius: mainWindow.panelRadius
        visible: !mainWindow.panelsCovered
        anchors.top: parent.top
        anchors.left: sidebarPanel.right
        anchors.right: parent.right
        anchors.bottom: bottomPanel.top
        color: AppTheme.bgContent
        squareTopLeft: true
        squareBottomLeft: true
        squareBottomRight: true

        Rightpage {
            id: contentArea
            anchors.fill: parent
            maximised: mainWindow.maximised
            onMinimiseRequested: mainWindow.showMinimized()
            onMaximiseToggled: mainWindow.visibility === Window.Maximized ? mainWindow.restore() : mainWindow.maximise()
            onCloseRequested: mainWindow.close()
        }
    }

    Panel {
        id: bottomPanel
        radius: mainWindow.panelRadius
        visible: !mainWindow.panelsCovered
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 100
        color: AppTheme.bgBottomBar
        squareTopLeft: true
        squareTopRight: true

        Bottompage {
            id: playerBar
            anchors.fill: parent
        }
    }

    // The playing page's documents, compiled in the background soon after the start and kept compiled, so that its
    // first open only has to make the page: compiling took most of the 150-200 ms the first open used to take.
    property Component playingPageCompiled: null

    Timer {
        interval: 1000
        running: true
        onTriggered: mainWindow.playingPageCompiled = Qt.createComponent(playingPageLoader.source,
                                                                           Component.Asynchronous)
    }

    // Created when it opens and slides up from below the window; unloaded once it is down again, so that the page and
    // its pictures cost nothing while it is closed.
    Loader {
        id: playingPageLoader
        width: mainWindow.width
        height: mainWindow.height
        z: 10
        active: mainWindow.lyricsOpened || y < mainWindow.height
        source: "qrc:/Src/PlayingPage/PlayingPage.qml"
        y: mainWindow.lyricsOpened ? 0 : mainWindow.height
        // Nothing of it renders or animates while it is down below the window.
        visible: y < mainWindow.height
        Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        // What the page left behind in the JavaScript heap and the scene graph (pipelines, glyph caches, textures)
        // goes back too.
        onActiveChanged: {
            if (!active)
                releaseLater.start()
        }
        // On a later turn of the event loop, once the page has gone.
        Timer {
            id: releaseLater
            interval: 0
            onTriggered: mainWindow.releasePageLeftovers()
        }
    }

    // Above the panels and the playing page, below the popups.
    ResizeGrips {
        z: 20
        targetWindow: mainWindow
    }

    MadeWhenWanted {
        id: noticeMaker
        document: "qrc:/Src/ToolWindow/NoteWindow.qml"
    }

    MadeWhenWanted {
        id: loginMaker
        document: "qrc:/Src/ComponentPage/LoginPage.qml"
        initialProperties: ({ objectName: "loginPopup" })
    }

    // A closing popup hands the focus back to where it was (the search box, say): taken from there before it opens,
    // the keys go nowhere after a login.
    Connections {
        target: mainWindow.loginPopup
        function onAboutToShow() { mainWindow.releaseFocus() }
    }

    MadeWhenWanted {
        id: updateMaker
        document: "qrc:/Src/ComponentPage/UpdateDialog.qml"
        initialProperties: ({ objectName: "updateDialog", updater: mainWindow.updater })
    }

    MadeWhenWanted {
        id: songToastMaker
        anchors.centerIn: parent
        document: "qrc:/Src/ToolWindow/SongAddedToast.qml"
    }
}
