import QtQuick
import QtTest

// The playing page's heart and lyric offset controls over the real play queue: the heart loves the song playing and
// shows it, the controls and the "[" and "]" keys move the lyric and show the offset for two seconds.
Item {
    id: root
    width: 1057
    height: 752

    Component {
        id: pageComponent
        Loader { source: "qrc:/Src/PlayingPage/PlayingPage.qml"; width: 1057; height: 752 }
    }
    Component { id: windowComponent; WindowStandIn {} }

    TestCase {
        name: "PlayingPageMemory"
        when: windowShown

        property var page: null
        property var hostWindow: null

        function init() {
            playlistmanager.clearPlaylist()
            playlistmanager.favourites.clear()
            playlistmanager.addSong("晴天", "memory-a", "周杰伦", "", "叶惠美", "04:29")
            playlistmanager.addSong("七里香", "memory-b", "周杰伦", "", "七里香", "04:59")
            playlistmanager.playSongbyindex(0)
            tryCompare(playlistmanager, "currentSonghash", "memory-a", 10000)
            page = createTemporaryObject(pageComponent, root).item
            hostWindow = createTemporaryObject(windowComponent, root)
            hostWindow.lyricsOpened = true
            page.hostWindow = hostWindow
            waitForRendering(page)
        }

        function cleanup() {
            for (const hash of ["memory-a", "memory-b"]) {
                if (playlistmanager.currentSonghash === hash)
                    playlistmanager.shiftLyric(-playlistmanager.lyricOffset / 500)
            }
            if (!playlistmanager.isPaused)
                playlistmanager.playstop()
        }

        function test_heartLovesTheSongPlaying() {
            const heart = findChild(page, "heartButton")
            compare(heart.loved, false)
            compare(heart.glyph, "qrc:/image/shoucang.png")
            mouseClick(heart)
            compare(playlistmanager.favourites.hashes, ["memory-a"])
            compare(playlistmanager.favourites.songs[0].album_name, "叶惠美")
            compare(heart.loved, true)
            compare(heart.glyph, "qrc:/image/loved.png")

            playlistmanager.playSongbyindex(1)
            tryCompare(playlistmanager, "currentSonghash", "memory-b", 10000)
            tryCompare(heart, "loved", false, 10000, "the heart follows the song playing")
            mouseClick(heart)
            compare(playlistmanager.favourites.hashes, ["memory-b", "memory-a"])
            mouseClick(heart)
            compare(playlistmanager.favourites.hashes, ["memory-a"])
        }

        function test_controlsShiftTheLyricAndShowTheOffset() {
            const label = findChild(page, "lyricOffsetLabel")
            compare(label.visible, false)
            mouseClick(findChild(page, "lyricLaterButton"))
            compare(playlistmanager.lyricOffset, 500)
            compare(label.visible, true)
            compare(label.text, "+0.5s")
            mouseClick(findChild(page, "lyricEarlierButton"))
            // Most of the first two seconds later, one more change shows the offset two seconds more from then.
            wait(1200)
            mouseClick(findChild(page, "lyricEarlierButton"))
            const lastChangeAt = Date.now()
            compare(playlistmanager.lyricOffset, -500)
            compare(label.text, "-0.5s")
            compare(label.visible, true)
            tryCompare(label, "visible", false, 5000)
            // A slow machine only makes this longer; a timer that was not started over hides it after 0.8 s.
            verify(Date.now() - lastChangeAt >= 1900, "shown for " + (Date.now() - lastChangeAt) + " ms")
        }

        function test_bracketKeysWhileThePageIsOpen() {
            keyClick("]")
            keyClick("]")
            compare(playlistmanager.lyricOffset, 1000)
            compare(findChild(page, "lyricOffsetLabel").text, "+1.0s")
            keyClick("[")
            compare(playlistmanager.lyricOffset, 500)

            hostWindow.lyricsOpened = false
            keyClick("]")
            compare(playlistmanager.lyricOffset, 500, "the keys act only while the page is open")
        }

        function test_offsetBelongsToItsSong() {
            mouseClick(findChild(page, "lyricLaterButton"))
            compare(playlistmanager.lyricOffset, 500)
            playlistmanager.playSongbyindex(1)
            tryCompare(playlistmanager, "currentSonghash", "memory-b", 10000)
            compare(playlistmanager.lyricOffset, 0)
            compare(findChild(page, "lyricOffsetControls").offsetText, "0.0s")
            playlistmanager.playSongbyindex(0)
            tryCompare(playlistmanager, "lyricOffset", 500, 10000)
        }
    }
}
