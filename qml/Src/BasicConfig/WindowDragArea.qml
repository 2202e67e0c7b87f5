// Lies beneath a window's panels: a press that moves more than 5 px drags the window (restoring it first when it is
// maximised), a press and release without such a move counts as a click on blank space.
import QtQuick
import QtQuick.Window

MouseArea {
    id: dragArea

    // The window to move; anything with visibility, showNormal() and startSystemMove().
    required property var targetWindow
    readonly property int dragThreshold: 5

    property real pressX: 0
    property real pressY: 0
    property bool dragged: false

    // A drag began on a maximised window, which has been restored.
    signal restoredFromMaximised()
    signal blankClicked()

    acceptedButtons: Qt.LeftButton

    onPressed: (mouse) => {
        pressX = mouse.x
        pressY = mouse.y
        dragged = false
    }

    onPositionChanged: (mouse) => {
        if (dragged || !pressed)
            return
        if (Math.abs(mouse.x - pressX) <= dragThreshold && Math.abs(mouse.y - pressY) <= dragThreshold)
            return
        dragged = true
        if (targetWindow.visibility === Window.Maximized) {
            targetWindow.showNormal()
            restoredFromMaximised()
        }
        targetWindow.startSystemMove()
    }

    onReleased: {
        if (!dragged)
            blankClicked()
    }
}
