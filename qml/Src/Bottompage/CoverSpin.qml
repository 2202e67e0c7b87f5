import QtQuick

// The turning angle of a cover disc: one turn per `turnDuration` while `spinning`. Stopping leaves the disc where it
// is; starting again continues from that angle, so pausing and resuming never make the disc jump.
// A timer steps the angle `framesPerSecond` times a second instead of an animation, which would make the scene graph
// render as many frames as it can: the turn stays smooth at a fraction of the cost. `runningTime` (ms since the last
// start) paces the other slow movements of the same view, so that they render in the same frames.
QtObject {
    id: spin

    property real angle: 0
    property int turnDuration: 8000
    property bool spinning: false
    property int framesPerSecond: 16
    property real runningTime: 0

    signal stepped()

    property real startAngle: 0
    property double startedAt: 0

    readonly property Timer ticker: Timer {
        interval: Math.round(1000 / spin.framesPerSecond)
        repeat: true
        running: spin.spinning
        onTriggered: spin.step(Date.now())
    }

    function step(now) {
        runningTime = now - startedAt;
        angle = startAngle + (runningTime % turnDuration) * 360 / turnDuration;
        stepped();
    }

    function restart() {
        startAngle = angle % 360;
        startedAt = Date.now();
        runningTime = 0;
    }

    onSpinningChanged: {
        if (spinning)
            restart();
    }
    Component.onCompleted: {
        if (spinning)
            restart();
    }
}
