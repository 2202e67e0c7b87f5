import QtQuick

// Takes part in the playback clock while `active` and passes its ticks on.
QtObject {
    id: user

    property bool active: false

    signal ticked()

    onActiveChanged: PlaybackClock.follow(user, active)
    Component.onCompleted: PlaybackClock.follow(user, active)
    Component.onDestruction: PlaybackClock.follow(user, false)

    readonly property Connections ticks: Connections {
        target: PlaybackClock
        enabled: user.active
        function onTicked() { user.ticked(); }
    }
}
