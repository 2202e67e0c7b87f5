import QtQuick
import KorvelMusic

// The animated marker of the playing song, shown while `shown`. It moves only while the song plays and the marker can
// be seen, one picture per tick of the playback clock: a paused song's marker stands still, and the marker changes in
// the frames the player bar renders anyway.
AnimatedImage {
    id: marker

    property bool shown: false
    property var player: Player.playlistmanager
    // `visible` reads false too while a page above hides the marker's page.
    readonly property bool moving: shown && visible && player !== null && !player.isPaused
                                   && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    visible: shown
    source: shown ? "qrc:/image/isplaying.gif" : ""
    playing: false

    ClockUser {
        active: marker.moving
        onTicked: marker.currentFrame = (marker.currentFrame + 1) % Math.max(1, marker.frameCount)
    }
}
