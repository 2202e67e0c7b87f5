// The update dialog: the result of an update check, then the download of the new version and its installation.
import QtQuick
import QtQuick.Controls
import "qrc:/Src/BasicConfig"

Popup {
    id: dialog

    required property var updater
    property bool hasUpdate: true
    // "idle", "downloading", "downloaded" or "error".
    property string state_: "idle"
    property string errorMsg: ""
    readonly property bool downloading: state_ === "downloading"
    readonly property real progress: updater ? updater.downloadProgress : 0
    readonly property string primaryText: !hasUpdate ? qsTr("知道了")
                                        : state_ === "downloading" ? qsTr("下载中...")
                                        : state_ === "downloaded" ? qsTr("立即安装")
                                        : state_ === "error" ? qsTr("重试下载")
                                        : qsTr("立即更新")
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

    function primaryAction() {
        if (!hasUpdate)
            close()
        else if (state_ === "idle" || state_ === "error")
            startDownload()
        else if (state_ === "downloaded")
            updater.installUpdate()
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
    }

    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
    }

    contentItem: Item {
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

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                AccentButton {
                    id: secondaryButton
                    objectName: "secondaryButton"
                    visible: dialog.hasUpdate
                    width: 100
                    height: 36
                    radius: AppTheme.radiusSmall
                    idleColor: AppTheme.iconButtonHover
                    hoverColor: AppTheme.iconButtonHover
                    text: dialog.downloading ? qsTr("取消") : qsTr("稍后再说")
                    font.pixelSize: 13
                    textColor: AppTheme.textSecondary
                    onTapped: dialog.dismiss()
                }

                AccentButton {
                    id: primaryButton
                    objectName: "primaryButton"
                    width: 130
                    height: 36
                    radius: AppTheme.radiusSmall
                    active: !dialog.downloading
                    idleColor: dialog.hasUpdate ? AppTheme.accent : AppTheme.iconButtonHover
                    hoverColor: dialog.hasUpdate ? AppTheme.accentHover : AppTheme.iconButtonHover
                    text: dialog.primaryText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    textColor: dialog.hasUpdate ? "white" : AppTheme.textSecondary
                    onTapped: dialog.primaryAction()
                }
            }
        }
    }
}
