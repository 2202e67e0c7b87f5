import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Bottompage/PlayerLogic.js" as Logic

// The player bar against the real play queue (empty, paused) and, where a lyric position, a room or calls must be
// seen, against stand-ins of the play queue, the room client and the main window.
Item {
    id: root
    width: 1057
    height: 100

    Component {
        id: barComponent
        Loader { source: "qrc:/Src/Bottompage/Bottompage.qml"; width: 1057; height: 100 }
    }
    Component { id: playerComponent; PlayerStandIn {} }
    Component { id: windowComponent; WindowStandIn {} }
    Component { id: lyricsWindowComponent; QtObject { property bool visible: false } }

    TestCase {
        name: "Bottompage"
        when: windowShown

        // A bar on the given player; `undefined` keeps the published play queue.
        function createBar(player) {
            const loader = createTemporaryObject(barComponent, root);
            verify(loader.item, "the player bar loads");
            const bar = loader.item;
            bar.hostWindow = createTemporaryObject(windowComponent, root);
            if (player !== undefined)
                bar.player = player;
            waitForRendering(bar);
            return bar;
        }

        function createPlayer(values) {
            return createTemporaryObject(playerComponent, root, values || {});
        }

        function part(bar, name) {
            const item = findChild(bar, name);
            verify(item, name + " exists");
            return item;
        }

        function click(bar, name) {
            mouseClick(part(bar, name));
        }

        function test_highlightRatio_data() {
            return [
                { tag: "timed entries", charIndex: 1, progress: 0.5, count: 4, text: "晴天雨天", ratio: 0.375 },
                { tag: "no entry yet", charIndex: -1, progress: 0.5, count: 4, text: "晴天雨天", ratio: 0 },
                { tag: "untimed line by its length", charIndex: 1, progress: 0.5, count: 0, text: "abcd", ratio: 0.375 },
                { tag: "nothing to sweep", charIndex: 0, progress: 0.5, count: 0, text: "", ratio: 0 },
                { tag: "last entry done", charIndex: 3, progress: 1, count: 4, text: "晴天雨天", ratio: 1 }
            ];
        }

        function test_highlightRatio(data) {
            compare(Logic.highlightRatio(data.charIndex, data.progress, data.count, data.text), data.ratio);
        }

        function test_pulse_data() {
            return [
                { tag: "start", elapsed: 0, value: 0.3 },
                { tag: "half way up", elapsed: 600, value: 0.55 },
                { tag: "top", elapsed: 1200, value: 0.8 },
                { tag: "back down", elapsed: 2400, value: 0.3 }
            ];
        }

        function test_pulse(data) {
            fuzzyCompare(Logic.pulse(data.elapsed, 0.3, 0.8, 1200), data.value, 1e-9);
        }

        function test_lyricSweepOnTheLine() {
            const player = createPlayer({ currlyric: "窗外的麻雀", lyricCharCount: 4, lyricCharIndex: 1,
                                          lyricCharProgress: 0.5 });
            const bar = createBar(player);
            const line = part(bar, "lyricText");
            const highlight = part(bar, "lyricHighlight");
            verify(line.width > 0);
            tryCompare(part(bar, "lyricLayer"), "opacity", 1);
            verify(highlight.visible);
            fuzzyCompare(highlight.width, line.width * 0.375, 0.01);

            player.lyricCharIndex = -1;
            tryVerify(() => !highlight.visible, 1000, "no entry sung yet: no highlight");

            player.lyricCharCount = 0;
            player.currlyric = "abcd";
            player.lyricCharIndex = 2;
            player.lyricCharProgress = 0;
            tryVerify(() => line.text === "abcd" && Math.abs(highlight.width - line.width * 0.5) < 0.01);

            player.currlyric = "";
            tryCompare(line, "text", "Korvel音乐");
        }

        function test_longLineEndsInAnEllipsis_data() {
            return [
                { tag: "English", lyric: "I wrote your name in the sky and watched the evening carry it away" },
                { tag: "Chinese", lyric: "故事的小黄花从出生那年就飘着童年的荡秋千随记忆一直晃到现在" },
                { tag: "fits", lyric: "晴天" }
            ]
        }

        function test_longLineEndsInAnEllipsis(data) {
            const player = createPlayer({ currlyric: data.lyric, lyricCharCount: 10, lyricCharIndex: 4,
                                          lyricCharProgress: 0 });
            const bar = createBar(player);
            const layer = part(bar, "lyricLayer");
            const line = part(bar, "lyricText");
            tryCompare(layer, "opacity", 1);
            const fits = line.implicitWidth <= layer.width;
            compare(line.truncated, !fits, "a line that does not fit ends in …");
            verify(line.width <= layer.width, "no glyph is cut at the box's edge");
            verify(line.contentWidth <= layer.width + 0.5);
            const highlight = part(bar, "lyricHighlight");
            fuzzyCompare(highlight.width, line.width * 0.4, 0.01);
            verify(highlight.children[0].truncated === !fits, "the sweep's copy ends the same way")
        }

        // While the cover turns the bar takes position and lyric in the frames of the turn; paused, at once.
        function test_positionFollowsTheTurnWhilePlaying() {
            const player = createPlayer({ isPaused: false, percent: 0.25, percentstr: "01:00" });
            const bar = createBar(player);
            const played = part(bar, "played");
            const trackWidth = part(bar, "track").width;
            player.percent = 0.5;
            player.percentstr = "02:00";
            tryVerify(() => Math.abs(played.width - trackWidth * 0.5) < 0.5, 1000);
            player.isPaused = true;
            player.percent = 0.75;
            fuzzyCompare(played.width, trackWidth * 0.75, 0.5, "paused: a seek shows at once");
        }

        // While the song waits for its download the bar says so where the time stands.
        function test_bufferingShowsInPlaceOfTheTime() {
            const player = createPlayer({ isPaused: false, percentstr: "01:00" });
            const bar = createBar(player);
            const time = part(bar, "positionText");
            tryCompare(time, "text", "01:00");
            player.isBuffering = true;
            compare(time.text, "缓冲中");
            player.isBuffering = false;
            tryCompare(time, "text", "01:00");
        }

        function test_emptyQueueDefaults() {
            const bar = createBar();
            verify(bar.player === playlistmanager, "the bar drives the published play queue");
            compare(part(bar, "titleText").text, "默认歌曲");
            compare(part(bar, "singerText").text, "默认歌手");
            compare(part(bar, "barCover").source.toString(), "qrc:/image/touxi.jpg");
            verify(bar.showControls, "paused: the transport buttons show");
            tryCompare(part(bar, "lyricLayer"), "visible", false);
            verify(part(bar, "controlLayer").visible);
            compare(part(bar, "playButton").glyph.toString(), "qrc:/image/play.png");
        }

        function test_withoutPlayQueue() {
            const bar = createBar(null);
            compare(part(bar, "titleText").text, "........");
            compare(part(bar, "singerText").text, ".....");
            compare(part(bar, "lyricText").text, "Korvel音乐");
            compare(part(bar, "playButton").glyph.toString(), "qrc:/image/play.png");
            verify(!bar.isPaused);
            verify(!bar.showControls, "without a play queue nothing is paused: the lyric line shows");
            click(bar, "playButton");
            click(bar, "seekArea");
        }

        function test_controlsAndLyricSwitch() {
            const player = createPlayer({ isPaused: false });
            const bar = createBar(player);
            const middle = part(bar, "middleArea");
            verify(!bar.showControls, "playing without the pointer: the lyric line");

            mouseMove(middle, 50, 50);
            tryVerify(() => bar.showControls);
            mouseMove(root, 5, 5);
            verify(bar.showControls, "the buttons stay after the pointer left");
            verify(bar.hideTimer.running);
            compare(bar.hideTimer.interval, 1500);

            mouseMove(middle, 60, 50);
            tryVerify(() => !bar.hideTimer.running);
            verify(bar.showControls, "back within the time: no flicker");

            mouseMove(root, 5, 5);
            bar.hideTimer.triggered();
            verify(!bar.showControls, "the hide timer brings the lyric line back");
            tryCompare(part(bar, "controlLayer"), "visible", false);

            player.isPaused = true;
            verify(bar.showControls, "paused: the buttons show");
            mouseMove(middle, 50, 50);
            mouseMove(root, 5, 5);
            verify(!bar.hideTimer.running, "leaving while paused needs no timer");
            verify(!bar.containerHovered);
            player.isPaused = false;
            bar.hideTimer.triggered();
            verify(!bar.showControls);
        }

        function test_transportCallsThePlayQueue() {
            const player = createPlayer({ isPaused: true });
            const bar = createBar(player);
            click(bar, "previousButton");
            click(bar, "playButton");
            click(bar, "nextButton");
            compare(player.calls, ["previous", "playPause", "next"]);
        }

        function test_seekClampsAndCallsOnceOnRelease() {
            const player = createPlayer({ percent: 0.25 });
            const bar = createBar(player);
            const area = part(bar, "seekArea");
            const played = part(bar, "played");
            const trackWidth = part(bar, "track").width;
            const y = area.height / 2;

            mousePress(area, area.width / 2, y);
            fuzzyCompare(bar.previewWidth, trackWidth / 2, 1);
            mouseMove(area, -200, y);
            compare(bar.previewWidth, 0);
            compare(played.width, 0, "while dragging the played part follows the pointer");
            mouseMove(area, area.width + 200, y);
            compare(bar.previewWidth, trackWidth);
            compare(player.calls, [], "no seek before the release");
            mouseRelease(area, area.width + 200, y);
            compare(player.calls, ["seek 1"]);
            verify(!bar.dragging);
            fuzzyCompare(played.width, trackWidth * 0.25, 0.5, "after the release it follows the position again");

            mousePress(area, 0, y);
            mouseRelease(area, 0, y);
            compare(player.calls, ["seek 1", "seek 0"]);

            mouseClick(area, area.margin + trackWidth / 4, y);
            compare(player.calls.length, 3);
            fuzzyCompare(parseFloat(player.calls[2].split(" ")[1]), 0.25, 0.01);
        }

        function test_togetherMode() {
            const player = createPlayer({ type: 1, isPaused: true });
            const bar = createBar(player);
            const previous = part(bar, "previousButton");
            tryCompare(previous, "opacity", 0.3);

            // The transport sends play / pause and next to the room and leaves previous alone; seeks are not offered.
            click(bar, "playButton");
            player.isPaused = false;
            click(bar, "playButton");
            click(bar, "nextButton");
            const area = part(bar, "seekArea");
            mousePress(area, area.width / 2, area.height / 2);
            mouseMove(area, area.width, area.height / 2);
            mouseRelease(area, area.width, area.height / 2);
            verify(!bar.dragging);
            compare(player.calls, ["playPause", "playPause", "next"], "the room decides in together mode");

            player.type = 0;
            tryCompare(previous, "opacity", 1.0);
        }

        function test_playModeButton_data() {
            return [
                { tag: "own queue", type: 0,
                  glyphs: ["danqu", "suiji", "shunxu", "xunhuan"], hints: ["单曲循环", "随机播放", "顺序播放", "列表循环"] },
                // In a room the room decides: the button stays as it is and says why.
                { tag: "room", type: 1, glyphs: ["xunhuan", "xunhuan", "xunhuan", "xunhuan"],
                  hints: ["一起听时由房间决定播放顺序", "一起听时由房间决定播放顺序", "一起听时由房间决定播放顺序",
                          "一起听时由房间决定播放顺序"] }
            ];
        }

        // Each click goes on to the next mode: the glyph, the tooltip and the name a screen reader says show it.
        function test_playModeButton(data) {
            const player = createPlayer({ type: data.type });
            const bar = createBar(player);
            const button = part(bar, "playModeButton");
            compare(String(button.glyph), "qrc:/image/xunhuan.png");
            compare(button.opacity, data.type === 1 ? 0.3 : 1.0);
            for (let i = 0; i < data.glyphs.length; ++i) {
                click(bar, "playModeButton");
                compare(String(button.glyph), "qrc:/image/" + data.glyphs[i] + ".png");
                compare(button.hint, data.hints[i]);
                compare(button.accessibleName, data.hints[i]);
            }
        }

        function test_coverOpensThePlayingPage() {
            const bar = createBar(createPlayer());
            click(bar, "coverArea");
            verify(bar.hostWindow.lyricsOpened);
            click(bar, "coverArea");
            verify(!bar.hostWindow.lyricsOpened);
        }

        function test_desktopLyricsButton() {
            const bar = createBar(createPlayer());
            const lyricsWindow = createTemporaryObject(lyricsWindowComponent, root);
            bar.lyricsWindow = lyricsWindow;
            const button = part(bar, "desktopLyricsButton");
            click(bar, "desktopLyricsButton");
            verify(lyricsWindow.visible);
            verify(Qt.colorEqual(button.glyphColor, AppTheme.accent));
            lyricsWindow.visible = false;
            verify(!Qt.colorEqual(button.glyphColor, AppTheme.accent));
            lyricsWindow.visible = true;
            verify(Qt.colorEqual(button.glyphColor, AppTheme.accent), "accent whatever opened the window");
            click(bar, "desktopLyricsButton");
            verify(!lyricsWindow.visible);
        }

        function test_coverTurnsOnlyWhilePlayingAndShown() {
            const player = createPlayer({ isPaused: false });
            const bar = createBar(player);
            tryVerify(() => bar.coverAngle > 1);

            player.isPaused = true;
            const pausedAt = bar.coverAngle;
            wait(100);
            compare(bar.coverAngle, pausedAt, "paused: the disc stays where it is");

            player.isPaused = false;
            tryVerify(() => bar.coverAngle !== pausedAt);
            verify(Math.abs(bar.coverAngle - pausedAt % 360) < 30, "resuming continues from the same angle");

            bar.hostWindow.visible = false;
            const hiddenAt = bar.coverAngle;
            wait(100);
            compare(bar.coverAngle, hiddenAt, "hidden to the tray: nothing turns");
            bar.hostWindow.visible = true;
            tryVerify(() => bar.coverAngle !== hiddenAt);
        }
    }
}
