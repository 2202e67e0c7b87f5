import QtQuick

// The play queue's QML face with settable values, recording the calls the documents make. It stands in where a test
// needs a lyric position or a mode that only a playing room or song would give the real object.
QtObject {
    id: standIn
    property string currentTitle: "晴天"
    property string currentsingername: "周杰伦"
    property string union_cover: ""
    property string dominantColor: "#FF6B6B"
    property bool isPaused: false
    property bool isBuffering: false
    property int type: 0
    property real percent: 0.25
    property string percentstr: "01:00"
    property string duration: "04:00"
    property string currlyric: "故事的小黄花"
    property int lyricsindex: -1
    property int lyricCharIndex: -1
    property real lyricCharProgress: 0
    property int lyricCharCount: 0
    property var m_lyrics: []
    property var calls: []

    // The real object notifies these through two signals.
    onPercentstrChanged: percentChanged()
    onLyricsindexChanged: currlyricChanged()
    onLyricCharIndexChanged: currlyricChanged()
    onLyricCharProgressChanged: currlyricChanged()
    onLyricCharCountChanged: currlyricChanged()

    function record(call) {
        calls = calls.concat([call]);
    }

    function playstop() { record("playstop"); }
    function playNext() { record("playNext"); }
    function playPrevious() { record("playPrevious"); }
    function setposistion(fraction) { record("setposistion " + fraction); }

    // The transport's face, its calls recorded with the queue's; in a room (`type` 1) previous and seeks are not
    // offered, as the real one says.
    property QtObject transport: QtObject {
        readonly property bool inRoom: standIn.type === 1
        readonly property bool canSeek: !inRoom
        function playPause() { standIn.record("playPause"); }
        function next() { standIn.record("next"); }
        function previous() { standIn.record("previous"); }
        function seek(fraction) { standIn.record("seek " + fraction); }
        // The play mode goes round the four as the real one's does; not in a room.
        property int playMode: 0
        readonly property bool canChangePlayMode: !inRoom
        readonly property string playModeName: ["列表循环", "单曲循环", "随机播放", "顺序播放"][playMode]
        function cyclePlayMode() {
            standIn.record("cyclePlayMode");
            if (canChangePlayMode)
                playMode = (playMode + 1) % 4;
        }
    }
}
