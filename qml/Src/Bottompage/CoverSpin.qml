import QtQuick

// The turning angle of a cover disc: one turn per `turnDuration` while `spinning`. Stopping leaves the disc where it
// is; starting again continues from that angle, so pausing and resuming never make the disc jump.
QtObject {
    id: spin

    property real angle: 0
    property int turnDuration: 8000
    property bool spinning: false

    readonly property NumberAnimation turn: NumberAnimation {
        target: spin
        property: "angle"
        duration: spin.turnDuration
        loops: Animation.Infinite
    }

    function restart() {
        turn.stop();
        if (!spinning)
            return;
        turn.from = angle % 360;
        turn.to = turn.from + 360;
        turn.start();
    }

    onSpinningChanged: restart()
    Component.onCompleted: restart()
}
