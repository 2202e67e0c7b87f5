import QtQuick
import QtTest

// The update dialog of the main window with the real updater against the loopback service, which stages check
// answers without a download, installers whose checksum does not match and slow downloads.
TestCase {
    id: testCase
    name: "UpdateDialog"
    when: windowShown

    readonly property string checkPath: "/api/app/checkupdate"
    readonly property string installerPath: "/media/KorvelMusic_0.9.0_setup.exe"
    property var window: null
    readonly property var dialog: window ? window.updateDialog : null

    SignalSpy { id: checked; target: appUpdater; signalName: "checkFinished" }
    SignalSpy { id: failed; target: appUpdater; signalName: "downloadFailed" }

    function offer(fields) {
        testServer.answerJson(checkPath, JSON.stringify({ data: Object.assign({ latest_version: "0.9.0",
                                                                                 release_notes: "修复若干问题" },
                                                                               fields) }))
    }

    function init() {
        checked.clear()
        failed.clear()
        testServer.answerJson(installerPath, "not the real installer")
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        tryVerify(() => window.visible)
    }

    function cleanup() {
        appUpdater.cancelDownload()
        window = null
    }

    function checkByHand() {
        checked.clear()
        mouseClick(findChild(window.sidebar, "updateButton"))
        checked.wait(5000)
        tryCompare(dialog, "opened", true)
    }

    function shown(name) {
        const item = findChild(dialog.contentItem, name)
        return item.visible ? item.text : ""
    }

    // The updater starts nothing without a download address: the dialog must say so rather than show progress.
    function test_updateThatCannotStartSaysWhy() {
        offer({})
        checkByHand()
        compare(shown("updateTitle"), "发现新版本")
        mouseClick(dialog.primaryButton)
        compare(appUpdater.downloading, false)
        verify(dialog.primaryButton.text !== "下载中...")
        compare(dialog.state_, "error")
        verify(shown("updateError") !== "", "the reason is shown")
        compare(dialog.primaryButton.text, "重试下载")
        compare(dialog.secondaryButton.text, "稍后再说")
        mouseClick(dialog.secondaryButton)
        tryCompare(dialog, "visible", false)
        compare(dialog.state_, "idle")
    }

    function test_checksumMismatchOffersARetry() {
        offer({ download_url: testServerUrl + installerPath, md5: "0123456789abcdef0123456789abcdef" })
        checkByHand()
        mouseClick(dialog.primaryButton)
        failed.wait(5000)
        compare(shown("updateError"), "MD5 checksum mismatch")
        compare(dialog.primaryButton.text, "重试下载")
        compare(dialog.primaryButton.active, true)
        compare(findChild(dialog.contentItem, "progressText").visible, false)

        mouseClick(dialog.primaryButton)
        failed.wait(5000)
        compare(failed.count, 2, "the retry downloads again")
    }

    function test_cancelDuringTheDownloadClosesAndAReopenedDialogOffersTheUpdateAgain() {
        testServer.answerJson(installerPath, "slow", 3000)
        offer({ download_url: testServerUrl + installerPath, md5: "0123456789abcdef0123456789abcdef" })
        checkByHand()
        mouseClick(dialog.primaryButton)
        compare(appUpdater.downloading, true)
        compare(dialog.primaryButton.text, "下载中...")
        compare(shown("progressText"), "0%")
        mouseClick(dialog.primaryButton)
        compare(dialog.state_, "downloading", "the primary button does nothing while downloading")
        compare(dialog.secondaryButton.text, "取消")
        mouseClick(dialog.secondaryButton)
        tryCompare(dialog, "visible", false)
        compare(dialog.state_, "idle")
        compare(appUpdater.downloading, false)
        wait(200)
        compare(failed.count, 0, "a cancelled download is no failure")

        checkByHand()
        compare(dialog.primaryButton.text, "立即更新")
    }

    function test_dialogReopenedDuringADownloadShowsIt() {
        testServer.answerJson(installerPath, "slow", 3000)
        offer({ download_url: testServerUrl + installerPath, md5: "0123456789abcdef0123456789abcdef" })
        checkByHand()
        mouseClick(dialog.primaryButton)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(appUpdater.downloading, true, "closing the dialog leaves the download running")
        checkByHand()
        compare(dialog.primaryButton.text, "下载中...")
        compare(dialog.secondaryButton.text, "取消")
        mouseClick(dialog.secondaryButton)
        compare(appUpdater.downloading, false)
    }

    function test_manualCheckWithoutUpdateOffersOnlyToClose() {
        testServer.answerJson(checkPath, JSON.stringify({ latest_version: appUpdater.currentVersion,
                                                          release_notes: "当前版本" }))
        checkByHand()
        compare(shown("updateTitle"), "已是最新版本")
        compare(findChild(dialog.contentItem, "versionRow").visible, false)
        compare(dialog.secondaryButton.visible, false)
        compare(dialog.primaryButton.text, "知道了")
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
    }

    function test_longReleaseNotesScrollInsideTheirBox() {
        offer({ release_notes: Array(40).fill("修复了一个问题").join("\n") })
        checkByHand()
        const notes = findChild(dialog.contentItem, "releaseNotes")
        verify(notes.implicitHeight > 200)
        compare(notes.parent.parent.height, 120 - 16)
        verify(dialog.height < window.height)
    }

    function test_automaticCheckThatFailsShowsNothing() {
        testServer.answerJson(checkPath, "{}", 0, 500)
        const spy = failedCheck.createObject(testCase)
        tryCompare(spy, "count", 1, 8000)
        compare(dialog ? dialog.visible : false, false)
        spy.destroy()
    }

    Component { id: failedCheck; SignalSpy { target: appUpdater; signalName: "checkFailed" } }
}
