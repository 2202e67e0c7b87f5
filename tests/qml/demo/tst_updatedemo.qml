import QtQuick
import QtTest

// The update dialog in the real main window against the demo service: the manual check without an update, the
// automatic check at start, and an announced version through download, verification and the hand-over of its package to the system's installer.
TestCase {
    id: testCase
    name: "UpdateDialogAgainstTheDemoService"
    when: windowShown

    property var window: null
    readonly property var dialog: window ? window.updateDialog : null

    SignalSpy { id: checked; target: appUpdater; signalName: "checkFinished" }
    SignalSpy { id: downloaded; target: appUpdater; signalName: "downloadFinished" }
    SignalSpy { id: failed; target: appUpdater; signalName: "downloadFailed" }
    SignalSpy { id: installing; target: appUpdater; signalName: "installStarted" }

    function init() {
        for (const spy of [checked, downloaded, failed, installing])
            spy.clear()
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
        mouseClick(findChild(window.sidebar, "updateButton"))
        checked.wait(5000)
        tryCompare(dialog, "opened", true)
    }

    function text(name) {
        return findChild(dialog.contentItem, name).text
    }

    function test_manualCheckWithoutUpdate() {
        demoService.announceUpdate("")
        checkByHand()
        compare(checked.signalArguments[0][0], false)
        compare(text("updateTitle"), "已是最新版本")
        compare(text("currentVersion"), "v" + appUpdater.currentVersion)
        compare(findChild(dialog.contentItem, "releaseNotesBox").visible, false, "no empty notes box")
        compare(dialog.secondaryButton.visible, false)
        compare(dialog.primaryButton.text, "知道了")
        mouseClick(dialog.primaryButton)
        tryCompare(dialog, "visible", false)
    }

    function test_automaticCheckShowsOnlyANewerVersion_data() {
        return [
            { tag: "no update", version: "", opens: false },
            { tag: "newer version", version: "0.6.0", opens: true }
        ]
    }

    function test_automaticCheckShowsOnlyANewerVersion(data) {
        demoService.announceUpdate(data.version)
        tryCompare(checked, "count", 1, 8000)
        compare(window.autoCheckUpdate, true)
        // The window presents the check's result as it finishes; no later event brings the dialog.
        compare(dialog ? dialog.visible : false, data.opens)
        if (data.opens)
            compare(text("updateTitle"), "发现新版本")
    }

    function test_announcedVersionDownloadsVerifiesAndInstallsItsPackage() {
        demoService.announceUpdate("0.6.0")
        checkByHand()
        compare(text("updateTitle"), "发现新版本")
        compare(text("latestVersion"), "0.6.0")
        verify(text("releaseNotes").length > 0)
        compare(dialog.secondaryButton.text, "稍后再说")
        compare(dialog.primaryButton.text, "立即更新")

        mouseClick(dialog.primaryButton)
        compare(dialog.primaryButton.text, "下载中...")
        compare(dialog.primaryButton.active, false)
        compare(dialog.secondaryButton.text, "取消")
        compare(findChild(dialog.contentItem, "progressText").visible, true)
        downloaded.wait(10000)
        compare(failed.count, 0, "the installer's checksum matches")
        compare(appUpdater.downloadProgress, 1)
        compare(dialog.primaryButton.text, "立即安装")
        compare(dialog.primaryButton.active, true)

        // Here a release is a Debian package: "立即安装" hands the verified file to the system's installer (a
        // stand-in pkexec that first refuses the authorisation, then installs) and the dialog says what happened.
        demoService.setInstallExitCode(126)
        mouseClick(dialog.primaryButton)
        compare(dialog.primaryButton.text, "安装中...")
        compare(dialog.primaryButton.active, false)
        tryCompare(dialog, "state_", "installFailed", 10000)
        const arguments = demoService.installArguments().split("\n")
        compare(arguments.slice(0, 3), ["apt-get", "install", "-y"])
        verify(/\/korvelmusic_0\.6\.0_[a-z0-9]+\.deb$/.test(arguments[3]), arguments[3])
        compare(text("installMessage"), "安装已取消：没有得到系统的授权")
        compare(dialog.primaryButton.text, "重新安装")
        compare(dialog.secondaryButton.text, "打开所在文件夹")
        compare(failed.count, 0)
        compare(installing.count, 0)

        demoService.setInstallExitCode(0)
        mouseClick(dialog.primaryButton)
        tryCompare(dialog, "state_", "installed", 10000)
        compare(text("installMessage"), "新版本已安装，重新启动Korvel音乐后生效")
        compare(dialog.primaryButton.text, "知道了")
        compare(dialog.visible, true)
        mouseClick(dialog.primaryButton)
        tryCompare(dialog, "visible", false)
    }
}
