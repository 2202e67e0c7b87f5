import QtQuick

// The position-driven values of the play queue as a view shows them. While `live`, every change is copied at once;
// otherwise only `sample()` copies them, so that a view whose cover turns takes position, lyric and sweep in the
// frames it renders anyway instead of rendering extra frames for every position update.
QtObject {
    id: sample

    required property var player
    property bool live: true

    property real percent: 0
    property string percentstr: "00:00"
    property string currlyric: ""
    property int lyricsindex: -1
    property int lyricCharIndex: -1
    property real lyricCharProgress: 0
    property int lyricCharCount: 0

    function take() {
        percent = player ? player.percent : 0;
        percentstr = player ? player.percentstr : "00:00";
        currlyric = player ? player.currlyric : "";
        lyricsindex = player ? player.lyricsindex : -1;
        lyricCharIndex = player ? player.lyricCharIndex : -1;
        lyricCharProgress = player ? player.lyricCharProgress : 0;
        lyricCharCount = player ? player.lyricCharCount : 0;
    }

    readonly property Connections updates: Connections {
        target: sample.player
        enabled: sample.live
        function onPercentChanged() { sample.take(); }
        function onCurrlyricChanged() { sample.take(); }
    }

    onPlayerChanged: take()
    onLiveChanged: take()
    Component.onCompleted: take()
}
