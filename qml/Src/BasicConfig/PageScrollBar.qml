// The vertical scroll bar of the pages and the search drop-down: a slim handle that shows only while the bar is active.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"

ScrollBar {
    id: bar

    // A 10 px handle 5 px in from the right edge.
    width: 15
    rightPadding: 5
    policy: ScrollBar.AsNeeded
    contentItem: Rectangle {
        implicitWidth: 10
        radius: 4
        color: AppTheme.scrollbarColor
        opacity: bar.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppTheme.animFast } }
    }
    background: null
}
