import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

Rectangle {
    id: hoverRow
    readonly property alias hovered: rowPointer.containsMouse
    property bool wasHovered: false
    signal tapped()

    MouseArea {
        id: rowPointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onExited: hoverRow.wasHovered = true
        onClicked: hoverRow.tapped()
    }
}
