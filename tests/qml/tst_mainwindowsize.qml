import QtQuick
import QtQuick.Window
import QtTest
import KorvelMusic

// The main window grows from its smallest size: the side bar and the player bar keep their sizes, the home page's
// grids add columns, maximising fills the screen and restoring comes back to the last normal size, which the next
// start opens with.
TestCase {
    id: testCase
    name: "MainWindowSize"
    width: 600
    height: 400
    visible: true
    when: windowShown

    readonly property var mainComponent: Qt.createComponent("qrc:/main.qml")
    readonly property var gripsComponent: Qt.createComponent("qrc:/ResizeGrips.qml")

    // Records the resizes the grips ask of their window.
    component RecordingWindow: QtObject {
        property int visibility: Window.Windowed
        property var resizes: []
        function startSystemResize(edges) { resizes = resizes.concat([edges]) }
    }
    Component { id: recordingWindow; RecordingWindow {} }
    Item { id: frame; width: 600; height: 400 }

    function init() {
        WindowMemory.rememberNormalSize(Qt.size(1057, 752))
        WindowMemory.rememberMaximised(false)
    }

    function openMainWindow() {
        verify(mainComponent.status === Component.Ready, mainComponent.errorString())
        const window = createTemporaryObject(mainComponent, null)
        tryVerify(() => window.visible)
        return window
    }

    function homePage(window) {
        tryVerify(() => window.contentArea.homeLoader.item !== null)
        return window.contentArea.homeLoader.item
    }

    function test_growsFromTheSmallestSize_data() {
        return [
            { tag: "1057 × 752", width: 1057, height: 752, songColumns: 6, playlistColumns: 2 },
            { tag: "1440 × 900", width: 1440, height: 900, songColumns: 8, playlistColumns: 3 },
            { tag: "1920 × 1040", width: 1920, height: 1040, songColumns: 12, playlistColumns: 4 }
        ]
    }

    function test_growsFromTheSmallestSize(data) {
        const window = openMainWindow()
        compare(window.minimumWidth, 1057)
        compare(window.minimumHeight, 752)
        window.width = data.width
        window.height = data.height
        tryCompare(window, "width", data.width)
        const page = homePage(window)
        tryCompare(window.sidebar, "width", 200)
        compare(window.playerBar.height, 100)
        tryCompare(window.playerBar, "width", data.width)
        compare(window.contentArea.width, data.width - 200)
        tryCompare(page.songGrid, "columns", data.songColumns)
        tryCompare(page.playlistGrid, "columns", data.playlistColumns)
        // Cards keep about the width they have at the smallest size.
        const cardWidth = page.songGrid.width / page.songGrid.columns
        verify(cardWidth >= 125 && cardWidth <= 150, "a hot song card is " + cardWidth + " wide")
    }

    function test_edgesAndCornersResize_data() {
        return [
            { tag: "left edge", x: 2, y: 200, edges: Qt.LeftEdge },
            { tag: "right edge", x: 598, y: 200, edges: Qt.RightEdge },
            { tag: "top edge", x: 300, y: 2, edges: Qt.TopEdge },
            { tag: "bottom edge", x: 300, y: 398, edges: Qt.BottomEdge },
            { tag: "top-left corner", x: 3, y: 3, edges: Qt.TopEdge | Qt.LeftEdge },
            { tag: "bottom-right corner", x: 596, y: 396, edges: Qt.BottomEdge | Qt.RightEdge },
            { tag: "inside", x: 300, y: 200, edges: null }
        ]
    }

    function test_edgesAndCornersResize(data) {
        verify(gripsComponent.status === Component.Ready, gripsComponent.errorString())
        const window = createTemporaryObject(recordingWindow, testCase)
        const grips = createTemporaryObject(gripsComponent, frame, { targetWindow: window })
        mousePress(frame, data.x, data.y)
        mouseRelease(frame, data.x, data.y)
        compare(window.resizes, data.edges === null ? [] : [data.edges])
        window.visibility = Window.Maximized
        verify(!grips.visible, "a maximised window has no grips")
    }

    function test_maximiseFillsTheScreenAndRestoreComesBack() {
        const window = openMainWindow()
        window.width = 1300
        window.height = 850
        tryVerify(() => WindowMemory.normalSize(Qt.size(1057, 752)).width === 1300, 2000, "the normal size is kept")
        window.maximise()
        tryVerify(() => window.maximised, 2000)
        tryCompare(window, "width", window.screen.width)
        compare(window.panelRadius, 0)
        tryVerify(() => WindowMemory.maximised())
        window.restore()
        tryCompare(window, "width", 1300)
        compare(window.height, 850)
        compare(window.panelRadius, 20)
        tryVerify(() => !WindowMemory.maximised())
    }

    function test_nextStartOpensAsTheLastOneLeft_data() {
        return [ { tag: "normal", maximised: false }, { tag: "maximised", maximised: true } ]
    }

    function test_nextStartOpensAsTheLastOneLeft(data) {
        const first = openMainWindow()
        first.width = 1240
        first.height = 820
        tryVerify(() => WindowMemory.normalSize(Qt.size(1057, 752)).height === 820, 2000)
        if (data.maximised) {
            first.maximise()
            tryVerify(() => WindowMemory.maximised())
        }
        // The next start reads what this one left in the settings store.
        first.visible = false

        const second = openMainWindow()
        if (data.maximised) {
            tryVerify(() => second.maximised)
            second.restore()
        }
        tryCompare(second, "width", 1240)
        compare(second.height, 820)
    }
}
