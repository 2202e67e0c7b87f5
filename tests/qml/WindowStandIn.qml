import QtQuick
import QtQuick.Window

// What the documents use of the main window.
QtObject {
    property bool lyricsOpened: false
    property bool visible: true
    property int visibility: Window.Windowed
    property real width: 1057
    property real height: 752
    property int panelRadius: 20
    property var calls: []

    function record(call) {
        calls = calls.concat([call]);
    }

    function showMinimized() { record("showMinimized"); }
    function showNormal() { record("showNormal"); visibility = Window.Windowed; }
    function maximise() { record("maximise"); visibility = Window.Maximized; panelRadius = 0; }
    function restore() { record("restore"); visibility = Window.Windowed; panelRadius = 20; }
    function startSystemMove() { record("startSystemMove"); }
    function close() { record("close"); }
}
