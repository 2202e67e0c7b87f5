import QtQuick

// The room client's together-mode requests, recorded.
QtObject {
    property var calls: []

    function record(call) {
        calls = calls.concat([call]);
    }

    function resumeTogether() { record("resumeTogether"); }
    function pauseTogether() { record("pauseTogether"); }
    function playNextTogether() { record("playNextTogether"); }
}
