import QtQuick
import QtQuick.Controls
import "../BasicConfig"

// The volume slider (0-100 %) with its mute button, opened from the playing page's volume glyph.
Popup {
    id: popup

    required property var audio

    width: 56
    height: 190
    padding: 8
    background: Rectangle {
        radius: 12
        color: AppTheme.coverPopup
        border.width: 1
        border.color: AppTheme.coverPopupBorder
    }

    Column {
        anchors.fill: parent
        spacing: 6

        Text {
            objectName: "volumePercent"
            anchors.horizontalCenter: parent.horizontalCenter
            text: popup.audio ? (popup.audio.muted ? qsTr("静音") : popup.audio.volume + "%") : ""
            color: AppTheme.coverText
            font.pixelSize: 12
            font.family: "黑体"
        }

        Slider {
            id: slider
            objectName: "volumeSlider"
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height - 60
            orientation: Qt.Vertical
            from: 0
            to: 100
            stepSize: 1
            value: popup.audio ? popup.audio.volume : 100
            onMoved: if (popup.audio) {
                popup.audio.volume = Math.round(value)
                popup.audio.muted = false
            }
        }

        Rectangle {
            objectName: "muteButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 24
            radius: 12
            color: muteArea.containsMouse ? AppTheme.coverPopupButtonHover : AppTheme.coverPopupButton

            Text {
                anchors.centerIn: parent
                text: popup.audio && popup.audio.muted ? qsTr("取消") : qsTr("静音")
                color: AppTheme.coverText
                font.pixelSize: 11
                font.family: "黑体"
            }

            MouseArea {
                id: muteArea
                Accessible.role: Accessible.Button
                Accessible.name: popup.audio && popup.audio.muted ? qsTr("取消静音") : qsTr("静音")
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: if (popup.audio) popup.audio.toggleMuted()
            }
        }
    }
}
