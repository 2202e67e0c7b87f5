import QtQuick

// The room client's together-mode requests, recorded.
QtObject {
    property var calls: []
    property bool connected: false
    // The songs handed to the room, each as the six texts in the order they were passed.
    property var added: []

    function record(call) {
        calls = calls.concat([call]);
    }

    function resumeTogether() { record("resumeTogether"); }
    function pauseTogether() { record("pauseTogether"); }
    function playNextTogether() { record("playNextTogether"); }
    function addSongToTogether(songname, songhash, singername, albumname, duration, coverurl) {
        added = added.concat([[songname, songhash, singername, albumname, duration, coverurl]]);
    }
}
