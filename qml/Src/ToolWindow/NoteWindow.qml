// The notice toast: a small modal card for loading, error and success notices.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"

Popup {
    id: notice

    property string mode: "loading"
    property string message: qsTr("加载中...")
    property int autoCloseMs: 3000
    readonly property bool loading: mode === "loading"
    readonly property alias autoCloseTimer: autoCloseTimer

    function showLoading(msg) {
        present("loading", msg ? msg : qsTr("加载中..."))
    }

    function showError(msg, timeoutMs) {
        if (timeoutMs)
            autoCloseMs = timeoutMs
        present("error", msg ? msg : qsTr("加载失败"))
    }

    function showSuccess(msg, timeoutMs) {
        if (timeoutMs)
            autoCloseMs = timeoutMs
        present("success", msg ? msg : qsTr("操作成功"))
    }

    // Changes mode and text in place when already open; a loading notice waits for the next call, the others close
    // themselves after autoCloseMs.
    function present(newMode, text) {
        mode = newMode
        message = text
        open()
        if (loading)
            autoCloseTimer.stop()
        else
            autoCloseTimer.restart()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 280
    height: loading ? 150 : 120
    padding: 0
    modal: true
    focus: true
    closePolicy: loading ? Popup.NoAutoClose : Popup.CloseOnPressOutside

    Overlay.modal: Item {}

    onClosed: autoCloseTimer.stop()

    Timer {
        id: autoCloseTimer
        interval: notice.autoCloseMs
        onTriggered: notice.close()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.85; to: 1.0; duration: 200; easing.type: Easing.OutBack }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1.0; to: 0.85; duration: 150; easing.type: Easing.InCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            radius: 17
            color: "transparent"
            border.width: 1
            border.color: AppTheme.dialogAccentBorder
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: AppTheme.bgOverlay
            border.width: 1
            border.color: AppTheme.dialogBorder
        }
    }

    // In the popup's own content item rather than as it, so that the ids below are made with the popup.
    Item {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: 12

            Item {
                width: notice.width
                height: 44

                Item {
                    id: spinner
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    visible: notice.loading

                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: 2.5
                        border.color: AppTheme.progressTrack
                    }

                    Item {
                        anchors.fill: parent
                        RotationAnimation on rotation {
                            from: 0
                            to: 360
                            duration: 800
                            loops: Animation.Infinite
                            running: notice.visible && notice.loading
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "transparent"
                            border.width: 2.5
                            border.color: AppTheme.accent
                        }
                        Rectangle {
                            x: parent.width / 2
                            width: parent.width / 2 + 1
                            height: parent.height
                            color: AppTheme.bgOverlay
                        }
                    }

                    Rectangle {
                        anchors.centerIn: parent
                        width: 5
                        height: 5
                        radius: 2.5
                        color: AppTheme.accent

                        SequentialAnimation on opacity {
                            loops: Animation.Infinite
                            running: notice.visible && notice.loading
                            NumberAnimation { to: 1; duration: 400; easing.type: Easing.InOutSine }
                            NumberAnimation { to: 0.3; duration: 400; easing.type: Easing.InOutSine }
                        }
                    }
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    visible: notice.mode === "error"
                    color: "#30FF4D4F"
                    border.width: 1.5
                    border.color: AppTheme.errorColor

                    Text {
                        anchors.centerIn: parent
                        text: "✕"
                        font.family: "黑体"
                        font.pixelSize: 16
                        font.bold: true
                        color: AppTheme.errorColor
                    }
                }

                Rectangle {
                    id: successMark
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    visible: notice.mode === "success"
                    color: "#2500C853"
                    border.width: 1.5
                    border.color: AppTheme.successColor

                    onVisibleChanged: if (visible) popIn.restart()
                    NumberAnimation {
                        id: popIn
                        target: successMark
                        property: "scale"
                        from: 0
                        to: 1
                        duration: 300
                        easing.type: Easing.OutBack
                    }

                    Text {
                        anchors.centerIn: parent
                        text: "✓"
                        font.family: "黑体"
                        font.pixelSize: 18
                        font.bold: true
                        color: AppTheme.successColor
                    }
                }
            }

            Text {
                objectName: "noticeMessage"
                width: notice.width - 40
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: notice.message
                font.family: "黑体"
                font.pixelSize: 14
                font.weight: Font.Medium
                color: AppTheme.textSecondary
            }

            Rectangle {
                objectName: "noticeConfirmButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: notice.mode === "error"
                width: 90
                height: 32
                radius: 8
                color: confirmMouse.containsMouse ? AppTheme.accentHover : AppTheme.accent
                Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

                Text {
                    anchors.centerIn: parent
                    text: qsTr("确定")
                    font.family: "黑体"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: AppTheme.textOnAccent
                }

                MouseArea {
                    id: confirmMouse
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("确定")
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: notice.close()
                }
            }

            Rectangle {
                id: track
                anchors.horizontalCenter: parent.horizontalCenter
                visible: notice.loading
                width: notice.width - 60
                height: 2
                radius: 1
                color: AppTheme.progressTrack

                Rectangle {
                    id: slidingBar
                    width: track.width * 0.3
                    height: parent.height
                    radius: 1
                    color: AppTheme.accent

                    SequentialAnimation on x {
                        loops: Animation.Infinite
                        running: notice.visible && notice.loading
                        NumberAnimation { to: track.width - slidingBar.width; duration: 700; easing.type: Easing.InOutCubic }
                        NumberAnimation { to: 0; duration: 700; easing.type: Easing.InOutCubic }
                    }
                }
            }
        }
    }
}
