import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/Src/BasicConfig"

// The window drag area (blank clicks, the 5 px threshold, dragging a maximised window) and the window buttons.
TestCase {
    id: testCase
    name: "WindowDragArea"
    when: windowShown

    // Records what the drag area asks of its window.
    component RecordingWindow: QtObject {
        property int visibility: Window.Windowed
        property int systemMoves: 0
        property int restores: 0
        function startSystemMove() { systemMoves++ }
        function showNormal() { restores++; visibility = Window.Windowed }
    }

    Component { id: recordingWindow; RecordingWindow {} }

    SignalSpy { id: blankSpy; target: BasicConfig; signalName: "bkanAreaClicked" }

    property var window: null
    property var mainWindow: null
    property var dragArea: null

    function init() {
        blankSpy.clear()
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        mainWindow = createTemporaryObject(component, null)
        tryVerify(() => mainWindow.visible)
        window = createTemporaryObject(recordingWindow, testCase)
        dragArea = findChild(mainWindow.contentItem, "windowDragArea")
        verify(dragArea)
        dragArea.targetWindow = window
    }

    // Presses on a blank part of the side bar (between its entries and the update button; the content area's pages
    // scroll and take presses themselves), moves by (dx, dy) and releases.
    function pressMoveRelease(dx, dy) {
        const x = 100, y = 500
        mousePress(mainWindow.contentItem, x, y)
        mouseMove(mainWindow.contentItem, x + dx, y + dy, -1, Qt.LeftButton)
        mouseRelease(mainWindow.contentItem, x + dx, y + dy)
    }

    function test_moveWithinTheThreshold_data() {
        return [
            { tag: "no move", dx: 0, dy: 0 },
            { tag: "5 px right and down", dx: 5, dy: 5 },
            { tag: "5 px left and up", dx: -5, dy: -5 }
        ]
    }

    function test_moveWithinTheThreshold(data) {
        pressMoveRelease(data.dx, data.dy)
        compare(blankSpy.count, 1, "counts as a blank click")
        compare(window.systemMoves, 0)
    }

    function test_moveBeyondTheThreshold_data() {
        return [
            { tag: "6 px right", dx: 6, dy: 0 },
            { tag: "6 px up", dx: 0, dy: -6 }
        ]
    }

    function test_moveBeyondTheThreshold(data) {
        pressMoveRelease(data.dx, data.dy)
        compare(window.systemMoves, 1, "hands the move to the window system")
        compare(blankSpy.count, 0)
        compare(window.restores, 0)
    }

    function test_dragOfAMaximisedWindowRestoresItAndTheRadii() {
        mainWindow.panelRadius = 0
        window.visibility = Window.Maximized
        pressMoveRelease(20, 20)
        compare(window.restores, 1)
        compare(window.systemMoves, 1)
        compare(mainWindow.panelRadius, 20)
    }

    function test_pressOnAControlIsNoBlankClick() {
        mouseClick(findChild(mainWindow.contentItem, "sidebarEntry4"))
        compare(blankSpy.count, 0)
    }

    function test_maximiseAndRestoreSetThePanelRadii() {
        mouseClick(findChild(mainWindow.contentItem, "maximiseButton"))
        compare(mainWindow.panelRadius, 0)
        tryCompare(mainWindow, "visibility", Window.Maximized)
        mouseClick(findChild(mainWindow.contentItem, "maximiseButton"))
        compare(mainWindow.panelRadius, 20)
        tryCompare(mainWindow, "visibility", Window.Windowed)
    }

    function test_closeButtonLeavesTheWindowToTheTray() {
        mouseClick(findChild(mainWindow.contentItem, "closeButton"))
        compare(mainWindow.visible, true, "the window refuses its own close request")
    }
}
