import QtQuick

// The animated marker of the playing song, shown while `shown`. It moves only while the song plays and the window can
// be seen: a paused song's marker stands still, and a moving picture makes the window render every frame.
AnimatedImage {
    id: marker

    property bool shown: false
    property var player: typeof playlistmanager !== "undefined" ? playlistmanager : null

    visible: shown
    source: shown ? "qrc:/image/isplaying.gif" : ""
    playing: shown && player !== null && !player.isPaused && Window.visibility !== Window.Hidden
             && Window.visibility !== Window.Minimized
}
