import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

Rectangle {
    id: hoverRow
    readonly property alias hovered: rowPointer.containsMouse
    property bool wasHovered: false
    signal tapped()
    // The row's spoken name; the rows of the drop-down give their keyword.
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: hoverRow.tapped()

    MouseArea {
        id: rowPointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onExited: hoverRow.wasHovered = true
        onClicked: hoverRow.tapped()
    }
}
