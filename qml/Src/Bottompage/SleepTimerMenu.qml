import QtQuick
import QtQuick.Controls
import "../BasicConfig"

// The sleep timer's menu (定时关闭), opened from its glyph in the player bar and on the playing page: what the timer
// does now, the minutes to choose from, "播完当前歌曲", and cancelling a timer that runs. A choice starts the timer
// and closes the menu; choosing again starts it afresh.
Popup {
    id: menu

    // The player's SleepTimer; null leaves the menu empty.
    required property var timer
    // On the playing page the menu lies over the cover and takes its colours, elsewhere the theme's.
    property bool overCover: false

    readonly property color surface: overCover ? AppTheme.coverPopup : AppTheme.bgOverlay
    readonly property color edge: overCover ? AppTheme.coverPopupBorder : AppTheme.dialogBorder
    readonly property color textColour: overCover ? AppTheme.coverText : AppTheme.textPrimary
    readonly property color dimColour: overCover ? AppTheme.coverTextDim : AppTheme.textMuted
    readonly property color chosenColour: overCover ? AppTheme.coverHighlight : AppTheme.accent
    readonly property color hoverColour: overCover ? AppTheme.coverPopupButtonHover : AppTheme.bgNavHover

    readonly property bool active: timer ? timer.active : false
    // What the timer is doing, in words.
    readonly property string status: {
        if (!timer || !timer.active)
            return qsTr("未开启");
        if (timer.fading)
            return qsTr("正在淡出，随后暂停");
        if (timer.atSongEnd)
            return qsTr("播完当前歌曲后暂停 · 还剩 %1").arg(timer.remainingText);
        return qsTr("%1 后暂停播放").arg(timer.remainingText);
    }

    // Where its right edge lies in its parent, for a menu placed by its right edge rather than by x.
    property real rightEdge: width

    width: 210
    x: rightEdge - width
    y: -height - 12
    padding: 8
    focus: true
    // A press on the glyph that opened it (the parent) is left to the glyph, which closes it again.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: 12
        color: menu.surface
        border.width: 1
        border.color: menu.edge
    }

    component Choice: Rectangle {
        id: choice
        // The menu the entry belongs to, for its colours and width.
        required property var owner
        property string label
        property bool chosen: false
        signal picked()
        width: owner.availableWidth
        height: 30
        radius: 6
        color: pointer.containsMouse ? owner.hoverColour : "transparent"
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: chosen
        Accessible.onPressAction: choice.picked()

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: choice.label
            font.family: "黑体"
            font.pixelSize: 13
            font.bold: choice.chosen
            color: choice.chosen ? choice.owner.chosenColour : choice.owner.textColour
        }

        // The chosen one is marked, not only coloured.
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: choice.chosen
            text: "✓"
            font.pixelSize: 13
            font.bold: true
            color: choice.owner.chosenColour
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: choice.picked()
        }
    }

    component MinutesChoice: Choice {
        required property int minutes
        objectName: "sleepChoice" + minutes
        label: qsTr("%1分钟").arg(minutes)
        chosen: owner.active && owner.timer.minutes === minutes
        onPicked: owner.choose(minutes)
    }

    // Starts the timer as a choice asks (minutes, or 0 for the song's end) and closes the menu.
    function choose(minutes) {
        if (timer) {
            if (minutes > 0)
                timer.start(minutes);
            else
                timer.startUntilSongEnd();
        }
        close();
    }

    contentItem: Column {
        spacing: 2

        Text {
            leftPadding: 10
            topPadding: 4
            text: qsTr("定时关闭")
            font.family: "黑体"
            font.pixelSize: 14
            font.bold: true
            color: menu.textColour
        }

        Text {
            objectName: "sleepTimerStatus"
            width: menu.availableWidth
            leftPadding: 10
            bottomPadding: 6
            text: menu.status
            elide: Text.ElideRight
            font.family: "黑体"
            font.pixelSize: 12
            color: menu.active ? menu.chosenColour : menu.dimColour
        }

        // The minutes the timer offers (SleepTimer.choices).
        MinutesChoice { owner: menu; minutes: 15 }
        MinutesChoice { owner: menu; minutes: 30 }
        MinutesChoice { owner: menu; minutes: 45 }
        MinutesChoice { owner: menu; minutes: 60 }
        MinutesChoice { owner: menu; minutes: 90 }

        Choice {
            objectName: "sleepChoiceSongEnd"
            owner: menu
            label: qsTr("播完当前歌曲")
            chosen: menu.active && menu.timer.atSongEnd
            onPicked: menu.choose(0)
        }

        Rectangle {
            visible: menu.active
            width: menu.availableWidth
            height: 1
            color: menu.edge
        }

        Choice {
            objectName: "sleepCancel"
            owner: menu
            visible: menu.active
            label: qsTr("取消定时关闭")
            Accessible.role: Accessible.Button
            onPicked: {
                if (menu.timer)
                    menu.timer.cancel();
                menu.close();
            }
        }
    }
}
