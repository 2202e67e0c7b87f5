// A rounded button with a label and an optional glyph, in the accent colour unless given others. While not active it
// takes the inactive colour and ignores taps.
import QtQuick

Rectangle {
    id: button

    property alias text: label.text
    property alias font: label.font
    property alias textColor: label.color
    property alias glyph: glyph.source
    property bool active: true
    property color idleColor: AppTheme.accent
    property color hoverColor: AppTheme.accentHover
    property color inactiveColor: AppTheme.textMuted
    property int colorDuration: AppTheme.animFast
    readonly property alias hovered: pointer.containsMouse

    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (active) button.tapped()

    radius: AppTheme.radiusMedium
    color: !active ? inactiveColor : hovered ? hoverColor : idleColor
    Behavior on color { ColorAnimation { duration: button.colorDuration } }

    Row {
        anchors.centerIn: parent
        spacing: 5

        TintedIcon {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: String(source) !== ""
            color: AppTheme.textOnAccent
        }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            font.family: "黑体"
            font.pixelSize: 14
            color: AppTheme.textOnAccent
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (button.active) button.tapped()
    }
}
