// One of the login popup's two ways in, with the accent underline while it is the one shown.
import QtQuick
import "../BasicConfig"

Item {
    id: tab

    property alias text: label.text
    property bool selected: false

    signal tapped()

    width: label.implicitWidth
    height: label.implicitHeight + 8

    Accessible.role: Accessible.PageTab
    Accessible.name: text

    Text {
        id: label
        font.family: "黑体"
        font.pixelSize: 14
        font.bold: tab.selected
        color: tab.selected ? AppTheme.textPrimary : AppTheme.textSecondary
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 24
        height: 2
        radius: 1
        color: AppTheme.accent
        visible: tab.selected
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.tapped()
    }
}
