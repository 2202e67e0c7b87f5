pragma ComponentBehavior: Bound
import QtQuick
import "../BasicConfig"

Rectangle {
    id: entry

    property int entryIndex
    property alias iconSource: entryIcon.source
    property alias label: entryLabel.text
    property bool selected: false
    readonly property bool hovered: entryMouse.containsMouse

    signal clicked()

    objectName: "sidebarEntry" + entryIndex
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: entry.clicked()
    width: parent ? parent.width - 24 : 0
    height: 44
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    radius: 12
    color: selected ? AppTheme.accent : (hovered ? AppTheme.bgNavHover : AppTheme.bgSidebar)
    scale: !selected && hovered ? 1.03 : 1.0

    Behavior on color { ColorAnimation { duration: AppTheme.animFast } }
    Behavior on scale { NumberAnimation { duration: AppTheme.animFast; easing.type: Easing.OutCubic } }

    TintedIcon {
        id: entryIcon
        x: 16
        width: 20
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        color: entry.selected ? AppTheme.iconActive : AppTheme.iconNav
    }

    Text {
        id: entryLabel
        anchors.left: entryIcon.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        font.family: "黑体"
        font.pixelSize: 14
        color: entry.selected ? AppTheme.textOnAccent : AppTheme.textSecondary
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }
    }

    MouseArea {
        id: entryMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.clicked()
    }
}
