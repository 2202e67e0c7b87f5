import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The notice toast and the song toast of the main window, with the triggers the window wires to them.
TestCase {
    id: testCase
    name: "Toasts"
    when: windowShown

    // Stands in for the room client: the signals the main window listens to.
    component RoomSignals: QtObject {
        signal connectionStateChanged(int state)
        signal connectFail()
        signal serverNotice(string message, string mode)
    }

    Component { id: roomSignals; RoomSignals {} }

    property var window: null
    property var room: null
    property var notice: window ? window.noticeToast : null
    property var songToast: window ? window.songToast : null

    function init() {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
        room = createTemporaryObject(roomSignals, testCase)
        window.roomClient = room
    }

    function test_triggers_data() {
        return [
            { tag: "connecting", fire: () => room.connectionStateChanged(1),
              mode: "loading", message: "正在连接websocket服务器....", autoCloseMs: 3000 },
            { tag: "connected", fire: () => room.connectionStateChanged(2),
              mode: "success", message: "连接成功啦!", autoCloseMs: 1000 },
            { tag: "connect failed", fire: () => room.connectFail(),
              mode: "error", message: "websocket 连接失败", autoCloseMs: 3000 },
            { tag: "room notice loading", fire: () => room.serverNotice("正在添加到一起听...", "loading"),
              mode: "loading", message: "正在添加到一起听...", autoCloseMs: 3000 },
            { tag: "room notice error", fire: () => room.serverNotice("房间不存在", "error"),
              mode: "error", message: "房间不存在", autoCloseMs: 3000 },
            { tag: "room notice success", fire: () => room.serverNotice("已添加到一起听", "success"),
              mode: "success", message: "已添加到一起听", autoCloseMs: 1500 },
            { tag: "room notice other mode", fire: () => room.serverNotice("欢迎", "info"),
              mode: "success", message: "欢迎", autoCloseMs: 1500 },
            { tag: "page error", fire: () => BasicConfig.notice_error("请输入房间号"),
              mode: "error", message: "请输入房间号", autoCloseMs: 3000 }
        ]
    }

    function test_triggers(data) {
        data.fire()
        compare(notice.opened || notice.visible, true)
        compare(notice.mode, data.mode)
        compare(notice.message, data.message)
        compare(notice.autoCloseMs, data.autoCloseMs)
        compare(notice.autoCloseTimer.running, data.mode !== "loading", "only loading notices stay")
    }

    function test_unrelatedStateOpensNothing() {
        room.connectionStateChanged(0)
        room.connectionStateChanged(3)
        compare(notice ? notice.visible : false, false)
    }

    function test_anEndedAttemptClosesTheConnectingNotice() {
        room.connectionStateChanged(1)
        verify(notice.opened || notice.visible)
        room.connectionStateChanged(0)
        tryCompare(notice, "visible", false)
        // Another loading notice is not the connection's to close.
        room.serverNotice("正在添加到一起听...", "loading")
        room.connectionStateChanged(0)
        wait(300)
        verify(notice.visible)
        compare(notice.message, "正在添加到一起听...")
    }

    function test_defaultTexts_data() {
        return [
            { tag: "loading", call: () => window.notices().showLoading(""), message: "加载中..." },
            { tag: "error", call: () => window.notices().showError(""), message: "加载失败" },
            { tag: "success", call: () => window.notices().showSuccess(""), message: "操作成功" }
        ]
    }

    function test_defaultTexts(data) {
        data.call()
        compare(notice.message, data.message)
    }

    function test_aGivenTimeOutStaysForLaterNotices() {
        window.notices().showSuccess("已添加到一起听", 1500)
        window.notices().showError("失败")
        compare(notice.autoCloseMs, 1500)
        window.notices().showError("失败", 800)
        window.notices().showSuccess("好")
        compare(notice.autoCloseMs, 800)
    }

    function test_errorClosesItselfAndLoadingWaitsForTheNextNotice() {
        window.notices().showError("失败", 200)
        tryCompare(notice, "visible", false)

        window.notices().showLoading("正在添加到一起听...")
        tryCompare(notice, "opened", true)
        mouseClick(window.contentItem, 10, 10)
        compare(notice.visible, true, "a press outside does not close a loading notice")
        window.notices().showSuccess("已添加到一起听", 200)
        compare(notice.mode, "success")
        tryCompare(notice, "visible", false)
    }

    function test_errorClosesOnAPressOutside() {
        window.notices().showError("失败", 60000)
        tryCompare(notice, "opened", true)
        mouseClick(window.contentItem, 10, 10)
        tryCompare(notice, "visible", false)
    }

    function test_songToastShowsAndHidesItself() {
        BasicConfig.emitSongAdded()
        compare(songToast.visible, true)
        compare(songToast._message, "已添加至播放列表")
        tryCompare(songToast, "opacity", 1)
        tryCompare(songToast.hideTimer, "running", true)
        tryCompare(songToast, "visible", false)
        compare(songToast.opacity, 0)
    }

    function test_songToastRestartsItsSequence() {
        BasicConfig.songAdded("正在播放: 晴天")
        tryCompare(songToast.hideTimer, "running", true)
        BasicConfig.songAdded("已添加到下一首: 稻香")
        compare(songToast._message, "已添加到下一首: 稻香")
        compare(songToast.hideTimer.running, false, "the hide timer waits for the new fade-in")
        verify(songToast.opacity < 1, "fades in again")
        tryCompare(songToast.hideTimer, "running", true)
        tryCompare(songToast, "visible", false)
    }
}
