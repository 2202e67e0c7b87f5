// The song toast: a label that fades in, stays a second and fades out whenever a page starts or queues a song.
import QtQuick
import "../BasicConfig"

Rectangle {
    id: toast

    readonly property string defaultMessage: qsTr("已添加至播放列表")
    property string _message: defaultMessage
    readonly property alias hideTimer: hideTimer

    function show(msg) {
        fadeOut.stop()
        hideTimer.stop()
        _message = msg ? msg : defaultMessage
        opacity = 0
        visible = true
        fadeIn.restart()
    }

    width: 200
    height: 50
    radius: 12
    color: AppTheme.bgOverlay
    border.width: 1
    border.color: AppTheme.dialogBorder
    opacity: 0
    visible: false

    NumberAnimation {
        id: fadeIn
        target: toast
        property: "opacity"
        to: 1
        duration: 200
        easing.type: Easing.OutCubic
        onFinished: hideTimer.start()
    }

    Timer {
        id: hideTimer
        interval: 1000
        onTriggered: fadeOut.start()
    }

    NumberAnimation {
        id: fadeOut
        target: toast
        property: "opacity"
        to: 0
        duration: 300
        easing.type: Easing.OutCubic
        onFinished: toast.visible = false
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        Rectangle {
            width: 24
            height: 24
            radius: 12
            anchors.verticalCenter: parent.verticalCenter
            color: "#2500C853"
            border.width: 1.5
            border.color: AppTheme.successColor

            Text {
                anchors.centerIn: parent
                text: "✓"
                font.family: "黑体"
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.successColor
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast._message
            font.family: "黑体"
            font.pixelSize: 14
            font.weight: Font.Medium
            color: AppTheme.textSecondary
        }
    }
}
