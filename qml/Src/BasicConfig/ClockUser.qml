import QtQuick

// Takes part in the playback clock while `active` and passes its ticks on.
QtObject {
    id: user

    property bool active: false
    property bool counted: false

    signal ticked()

    function count(taking) {
        if (taking === counted)
            return;
        counted = taking;
        PlaybackClock.users += taking ? 1 : -1;
    }

    onActiveChanged: count(active)
    Component.onCompleted: count(active)
    Component.onDestruction: count(false)

    readonly property Connections ticks: Connections {
        target: PlaybackClock
        enabled: user.counted
        function onTicked() { user.ticked(); }
    }
}
