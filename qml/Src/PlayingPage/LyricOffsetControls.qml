// Moves the current song's lyric half a second earlier or later, by the two buttons or by "[" and "]" while the
// page is open, and shows the offset for two seconds after each change.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"

Row {
    id: controls

    required property var player
    property bool keysActive: false
    readonly property int offsetMs: player && player.lyricOffset !== undefined ? player.lyricOffset : 0
    readonly property string offsetText: (offsetMs > 0 ? "+" : offsetMs < 0 ? "-" : "")
                                         + (Math.abs(offsetMs) / 1000).toFixed(1) + "s"
    readonly property alias offsetShown: offsetLabel.visible

    function shift(steps) {
        if (!player)
            return
        player.shiftLyric(steps)
        offsetLabel.visible = true
        hideTimer.restart()
    }

    spacing: 10

    component ShiftButton: Rectangle {
        id: button

        property alias label: buttonText.text
        property string hint: ""
        readonly property alias hovered: pointer.containsMouse

        signal tapped()

        width: 28
        height: 28
        radius: 14
        Accessible.role: Accessible.Button
        Accessible.name: hint
        Accessible.onPressAction: button.tapped()
        color: hovered ? AppTheme.coverButtonHover : "transparent"
        border.width: 1
        border.color: AppTheme.coverOutline
        Behavior on color { ColorAnimation { duration: 150 } }

        Text {
            id: buttonText
            anchors.centerIn: parent
            font.pixelSize: 16
            font.bold: true
            color: button.hovered ? AppTheme.coverText : AppTheme.coverTextSecondary
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.tapped()
        }

        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: hint
    }

    ShiftButton {
        objectName: "lyricEarlierButton"
        label: "−"
        hint: qsTr("歌词提前0.5秒（[）")
        onTapped: controls.shift(-1)
    }

    Text {
        id: offsetLabel
        objectName: "lyricOffsetLabel"
        width: 56
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        visible: false
        text: controls.offsetText
        font.family: "黑体"
        font.pixelSize: 14
        color: AppTheme.coverText
    }

    // Names the buttons while the offset is hidden, in the same width, so that they keep their places.
    Text {
        width: offsetLabel.width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        visible: !offsetLabel.visible
        text: qsTr("歌词")
        font.family: "黑体"
        font.pixelSize: 12
        color: AppTheme.coverTextDim
    }

    ShiftButton {
        objectName: "lyricLaterButton"
        label: "+"
        hint: qsTr("歌词延后0.5秒（]）")
        onTapped: controls.shift(1)
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: offsetLabel.visible = false
    }

    Shortcut {
        sequence: "["
        enabled: controls.keysActive
        onActivated: controls.shift(-1)
    }

    Shortcut {
        sequence: "]"
        enabled: controls.keysActive
        onActivated: controls.shift(1)
    }
}
