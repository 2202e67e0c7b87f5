import QtQuick
import "../BasicConfig"

// The turning angle of a cover disc: one turn per `turnDuration` while `spinning`. Stopping leaves the disc where it
// is; starting again continues from that angle, so pausing and resuming never make the disc jump.
// Steps move the angle instead of an animation, which would make the scene graph render as many frames as it can: the
// turn stays smooth at a fraction of the cost. The steps come from the main window's playback clock, or from a timer
// of its own `framesPerSecond` times a second. `runningTime` (ms since the last start) paces the other slow movements
// of the same view, so that they render in the same frames.
QtObject {
    id: spin

    property real angle: 0
    property int turnDuration: 8000
    property bool spinning: false
    // 0: step on the playback clock.
    property int framesPerSecond: 0
    property real runningTime: 0

    signal stepped()

    property real startAngle: 0
    property double startedAt: 0

    readonly property Timer ticker: Timer {
        interval: spin.framesPerSecond > 0 ? Math.round(1000 / spin.framesPerSecond) : 1000
        repeat: true
        running: spin.spinning && spin.framesPerSecond > 0
        onTriggered: spin.step(Date.now())
    }

    readonly property ClockUser clock: ClockUser {
        active: spin.spinning && spin.framesPerSecond === 0
        onTicked: spin.step(Date.now())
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
