// The update dialog: the result of an update check, then the download of the new version and its installation: the
// installer starts itself on Windows; elsewhere the package goes to the system's installer and the dialog says what
// it did.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"

Popup {
    id: dialog

    required property var updater
    property bool hasUpdate: true
    // "idle", "downloading", "downloaded" or "error"; where a release is a package for the system's installer also
    // "installing", then "installed" or "installFailed".
    property string state_: "idle"
    property string errorMsg: ""
    // What the system's installer did with the package, in words for the user.
    property string installMsg: ""
    readonly property bool downloading: state_ === "downloading"
    readonly property bool installing: state_ === "installing"
    readonly property bool installEnded: state_ === "installed" || state_ === "installFailed"
    readonly property real progress: updater ? updater.downloadProgress : 0
    readonly property string primaryText: !hasUpdate ? qsTr("知道了")
                                        : state_ === "downloading" ? qsTr("下载中...")
                                        : state_ === "downloaded" ? qsTr("立即安装")
                                        : state_ === "installing" ? qsTr("安装中...")
                                        : state_ === "installed" ? qsTr("知道了")
                                        : state_ === "installFailed" ? qsTr("重新安装")
                                        : state_ === "error" ? qsTr("重试下载")
                                        : qsTr("立即更新")
    readonly property string secondaryText: downloading ? qsTr("取消") : installEnded ? qsTr("打开所在文件夹") : qsTr("稍后再说")
    readonly property alias primaryButton: primaryButton
    readonly property alias secondaryButton: secondaryButton

    // Shown when the updater neither started a download nor said why.
    readonly property string notStartedText: qsTr("下载未能开始")

    // A download left running when the dialog was closed with Escape still shows as one.
    function present(newVersionFound) {
        hasUpdate = newVersionFound
        state_ = updater && updater.downloading ? "downloading" : "idle"
        open()
    }

    function startDownload() {
        if (!updater)
            return
        state_ = "downloading"
        updater.downloadUpdate()
        // A download that did not start must not show as progress: the updater's own report (a failure it emitted
        // at once) has already moved the state on, otherwise the dialog says that nothing started.
        if (state_ === "downloading" && !updater.downloading) {
            errorMsg = notStartedText
            state_ = "error"
        }
    }

    function install() {
        if (!updater)
            return
        updater.installUpdate()
        // The package goes to the system's installer, which takes a while and answers later.
        if (updater.installing)
            state_ = "installing"
    }

    function primaryAction() {
        if (!hasUpdate || state_ === "installed")
            close()
        else if (state_ === "idle" || state_ === "error")
            startDownload()
        else if (state_ === "downloaded" || state_ === "installFailed")
            install()
    }

    function secondaryAction() {
        if (installEnded && updater)
            updater.openInstallerFolder()
        else
            dismiss()
    }

    function dismiss() {
        if (state_ === "downloading" && updater)
            updater.cancelDownload()
        state_ = "idle"
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    height: content.implicitHeight + 60
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle { color: AppTheme.dialogOverlay }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.85; to: 1.0; duration: 200; easing.type: Easing.OutBack }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1.0; to: 0.85; duration: 150; easing.type: Easing.InCubic }
    }

    Connections {
        target: dialog.updater
        ignoreUnknownSignals: true
        function onDownloadFinished() { dialog.state_ = "downloaded" }
        function onDownloadFailed(error) {
            dialog.errorMsg = error
            dialog.state_ = "error"
        }
        function onInstallStarted() { dialog.close() }
        function onPackageInstallEnded(installed, message) {
            dialog.installMsg = message
            dialog.state_ = installed ? "installed" : "installFailed"
        }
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
            anchors.margins: 24
            spacing: 16

            Text {
                objectName: "updateTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: dialog.hasUpdate ? qsTr("发现新版本") : qsTr("已是最新版本")
                font.family: "黑体"
                font.pixelSize: 18
                font.bold: true
                color: AppTheme.textPrimary
            }

            Row {
                objectName: "versionRow"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: dialog.hasUpdate
                spacing: 8

                Text {
                    text: dialog.updater ? dialog.updater.currentVersion : ""
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textMuted
                }
                Text {
                    text: "\u2192"
                    font.family: "黑体"
                    font.pixelSize: 13
                    font.bold: true
                    color: AppTheme.accent
                }
                Text {
                    objectName: "latestVersion"
                    text: dialog.updater ? dialog.updater.latestVersion : ""
                    font.family: "黑体"
                    font.pixelSize: 13
                    font.bold: true
                    color: AppTheme.successColor
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !dialog.hasUpdate
                spacing: 4

                Text {
                    objectName: "currentVersion"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "v" + (dialog.updater ? dialog.updater.currentVersion : "")
                    font.family: "黑体"
                    font.pixelSize: 14
                    font.bold: true
                    color: AppTheme.successColor
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("当前版本更新内容")
                    font.family: "黑体"
                    font.pixelSize: 12
                    color: AppTheme.textMuted
                }
            }

            Rectangle {
                objectName: "releaseNotesBox"
                // No box for notes there are none of.
                visible: notes.text !== ""
                width: parent.width
                height: Math.min(notes.implicitHeight + 16, 120)
                radius: AppTheme.radiusSmall
                color: AppTheme.iconButtonHover

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    contentHeight: notes.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    Text {
                        id: notes
                        objectName: "releaseNotes"
                        width: parent.width
                        text: dialog.updater ? dialog.updater.releaseNotes : ""
                        wrapMode: Text.Wrap
                        lineHeight: 1.4
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.textSecondary
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 6
                visible: dialog.downloading

                Rectangle {
                    width: parent.width
                    height: 6
                    radius: 3
                    color: AppTheme.progressTrack

                    Rectangle {
                        objectName: "progressFill"
                        width: parent.width * Math.max(0, Math.min(1, dialog.progress))
                        height: parent.height
                        radius: 3
                        color: AppTheme.accent
                        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    }
                }

                Text {
                    objectName: "progressText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Math.round(dialog.progress * 100) + "%"
                    font.family: "黑体"
                    font.pixelSize: 11
                    color: AppTheme.textMuted
                }
            }

            Text {
                objectName: "updateError"
                width: parent.width
                visible: dialog.state_ === "error"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.errorMsg
                font.family: "黑体"
                font.pixelSize: 12
                color: AppTheme.errorColor
            }

            Text {
                objectName: "installMessage"
                width: parent.width
                visible: dialog.installEnded
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.installMsg
                font.family: "黑体"
                font.pixelSize: 12
                color: dialog.state_ === "installed" ? AppTheme.successColor : AppTheme.errorColor
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                AccentButton {
                    id: secondaryButton
                    objectName: "secondaryButton"
                    visible: dialog.hasUpdate
                    width: dialog.installEnded ? 120 : 100
                    height: 36
                    radius: AppTheme.radiusSmall
                    idleColor: AppTheme.iconButtonHover
                    hoverColor: AppTheme.iconButtonHover
                    text: dialog.secondaryText
                    font.pixelSize: 13
                    textColor: AppTheme.textSecondary
                    onTapped: dialog.secondaryAction()
                }

                AccentButton {
                    id: primaryButton
                    objectName: "primaryButton"
                    width: 130
                    height: 36
                    radius: AppTheme.radiusSmall
                    active: !dialog.downloading && !dialog.installing
                    idleColor: dialog.hasUpdate ? AppTheme.accent : AppTheme.iconButtonHover
                    hoverColor: dialog.hasUpdate ? AppTheme.accentHover : AppTheme.iconButtonHover
                    text: dialog.primaryText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    textColor: dialog.hasUpdate ? AppTheme.textOnAccent : AppTheme.textSecondary
                    onTapped: dialog.primaryAction()
                }
            }
        }
    }
}
