pragma Singleton
import QtQuick

// The one clock of the main window's slow motions: the player bar's turning cover, its pulses and the playing song's
// marker on the pages step on its ticks. Stepping together they change in the same frames, so the window renders at
// the clock's rate and not at the sum of their rates. It runs while anyone takes part (ClockUser).
QtObject {
    id: clock

    // Five a second turn the bar's small disc by 9° (4 px at its rim), move the progress by a pixel or two, the lyric
    // sweep by part of a word and the playing marker by one of its pictures. Every tick is a frame of the whole window
    // where OpenGL runs on the processor, so the clock ticks no faster than these need.
    readonly property int interval: 200
    // The ClockUsers taking part now. A user is known here by itself alone, so that one being destroyed, whose own
    // properties and functions can no longer be read, still leaves.
    property var taking: []
    readonly property int users: taking.length

    function follow(user, takesPart) {
        const takes = takesPart === true;
        const at = taking.indexOf(user);
        if (takes === (at >= 0))
            return;
        const next = taking.slice();
        if (takes)
            next.push(user);
        else
            next.splice(at, 1);
        taking = next;
    }

    signal ticked()

    readonly property Timer ticker: Timer {
        interval: clock.interval
        repeat: true
        running: clock.users > 0
        onTriggered: clock.ticked()
    }
}
