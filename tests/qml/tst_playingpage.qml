import QtQuick
import QtTest
import "qrc:/Src/Bottompage/PlayerLogic.js" as Logic
import "qrc:/Src/BasicConfig/Contrast.js" as Contrast

// The playing page: the lyric list's band and sweep, the glow in the cover's accent colour, its background, its
// transport on the local player in every mode, and the main window creating it when it opens and unloading it when it
// is down.
Item {
    id: root
    width: 1057
    height: 752

    Component {
        id: pageComponent
        Loader { source: "qrc:/Src/PlayingPage/PlayingPage.qml"; width: 1057; height: 752 }
    }
    Component { id: playerComponent; PlayerStandIn {} }
    Component { id: windowComponent; WindowStandIn {} }

    TestCase {
        name: "PlayingPage"
        when: windowShown

        function lyricLines(count, charCount) {
            const lines = [];
            for (let i = 0; i < count; ++i)
                lines.push({ text: "第" + i + "行 line " + i, charCount: charCount });
            return lines;
        }

        function createPage(player) {
            const loader = createTemporaryObject(pageComponent, root);
            verify(loader.item, "the playing page loads");
            const page = loader.item;
            page.hostWindow = createTemporaryObject(windowComponent, root);
            if (player !== undefined)
                page.player = player;
            waitForRendering(page);
            return page;
        }

        function createPlayer(values) {
            return createTemporaryObject(playerComponent, root, values || {});
        }

        function part(item, name) {
            const found = findChild(item, name);
            verify(found, name + " exists");
            return found;
        }

        // Where an entry of the list lies, as a fraction of the list's height (top and bottom).
        function entrySpan(list, index) {
            const entry = list.itemAtIndex(index);
            verify(entry, "entry " + index + " is created");
            return { top: (entry.y - list.contentY) / list.height,
                     bottom: (entry.y + entry.height - list.contentY) / list.height };
        }

        function enlargedEntries(list) {
            const found = [];
            for (let i = 0; i < list.count; ++i) {
                const entry = list.itemAtIndex(i);
                if (entry && entry.current)
                    found.push(i);
            }
            return found;
        }

        function test_currentLineStaysInTheBand_data() {
            return [ { tag: "first line", line: 0 }, { tag: "middle", line: 20 }, { tag: "last line", line: 39 } ];
        }

        function test_currentLineStaysInTheBand(data) {
            const player = createPlayer({ m_lyrics: lyricLines(40, 4), lyricsindex: 5 });
            const page = createPage(player);
            const list = page.lyricList;
            compare(list.count, 40);
            verify(!list.interactive, "the user cannot scroll the lyrics");

            player.lyricsindex = data.line;
            tryVerify(() => enlargedEntries(list).length === 1 && enlargedEntries(list)[0] === data.line, 1000);
            tryVerify(() => !list.moving && list.itemAtIndex(data.line)
                            && entrySpan(list, data.line).top >= 0.4 - 0.001
                            && entrySpan(list, data.line).bottom <= 0.6 + 0.001, 2000,
                      "the current line comes to rest between 40 % and 60 % of the list");
            compare(enlargedEntries(list), [data.line]);
            const current = list.itemAtIndex(data.line);
            compare(current.text.font.pixelSize, 20);
            verify(current.text.font.bold);
            const other = list.itemAtIndex(data.line === 0 ? 1 : data.line - 1);
            compare(other.text.font.pixelSize, 16);
            // Dimmer than the current line by its colour, still readable over the page's lightest background.
            verify(!Qt.colorEqual(other.text.color, current.text.color));
            compare(other.text.opacity, 1);
            verify(Contrast.ratio(other.text.color, Contrast.playingBackground(Qt.color("#FFFFFF"))) >= 4.5);
        }

        function test_noCurrentLine() {
            const page = createPage(createPlayer({ m_lyrics: lyricLines(10, 4), lyricsindex: -1,
                                                   lyricCharIndex: 1 }));
            compare(enlargedEntries(page.lyricList), []);
            const empty = createPage(createPlayer({ m_lyrics: [], lyricsindex: -1 }));
            compare(empty.lyricList.count, 0, "a song without parsed lyrics gives an empty list");
        }

        function test_sweep_data() {
            return [
                { tag: "timed entries", charCount: 4, charIndex: 1, progress: 0.5 },
                { tag: "untimed line by its length", charCount: 0, charIndex: 3, progress: 0.5 },
                { tag: "no entry yet", charCount: 4, charIndex: -1, progress: 0 }
            ];
        }

        function test_sweep(data) {
            const player = createPlayer({ m_lyrics: lyricLines(10, data.charCount), lyricsindex: 3,
                                          lyricCharIndex: data.charIndex, lyricCharProgress: data.progress });
            const page = createPage(player);
            const list = page.lyricList;
            tryVerify(() => list.itemAtIndex(3) !== null);
            const current = list.itemAtIndex(3);
            const sweep = part(current, "sweep");
            const expected = Logic.highlightRatio(data.charIndex, data.progress, data.charCount, current.lineText);
            compare(sweep.active, data.charIndex >= 0);
            if (sweep.active) {
                verify(expected > 0);
                fuzzyCompare(sweep.width, current.text.contentWidth * expected, 0.01);
                verify(Qt.colorEqual(sweep.item.children[0].color, player.dominantColor));
            }
            for (let i = 0; i < list.count; ++i) {
                const entry = list.itemAtIndex(i);
                if (entry && i !== 3)
                    verify(!part(entry, "sweep").active, "only the current line carries a sweep");
            }
        }

        // The page as the user sees it, once its pictures are ready.
        function grabPage(page) {
            tryCompare(part(page, "blurredCover"), "status", Image.Ready);
            tryCompare(part(page, "discGlow"), "status", Image.Ready);
            waitForRendering(page);
            return grabImage(page);
        }

        // A point of the glow just outside the disc's rim, left of the disc.
        function glowPixel(page, image) {
            const disc = part(page, "disc");
            const centre = disc.mapToItem(page, disc.width / 2, disc.height / 2);
            return image.pixel(centre.x - disc.width / 2 - 6, centre.y);
        }

        function test_glowFollowsTheAccent() {
            const player = createPlayer({ dominantColor: "#3366CC", m_lyrics: lyricLines(5, 4), lyricsindex: 1,
                                          lyricCharIndex: 0, lyricCharProgress: 0.5 });
            const page = createPage(player);
            let glow = glowPixel(page, grabPage(page));
            verify(glow.b > glow.r + 0.15, "a blue accent glows blue: " + glow);

            player.dominantColor = "#C04020";
            glow = glowPixel(page, grabPage(page));
            verify(glow.r > glow.b + 0.15, "a red accent glows red: " + glow);
            const sweep = part(page.lyricList.itemAtIndex(1), "sweep");
            // In the cover's hue, light enough to read over the cover's blurred background.
            verify(Qt.colorEqual(sweep.item.children[0].color, Contrast.coverSweep(Qt.color("#C04020"))),
                   "the sweep recolours with the glow");
            verify(Contrast.ratio(sweep.item.children[0].color, Contrast.playingBackground(Qt.color("#C04020"))) >= 3);

            player.dominantColor = "not a colour";
            compare(part(page, "discGlow").shownAccent, Logic.defaultAccent);
            verify(Qt.colorEqual(sweep.item.children[0].color, Contrast.coverSweep(Qt.color(Logic.defaultAccent))),
                   "the sweep takes the default accent too");
            page.player = null;
            compare(part(page, "discGlow").shownAccent, Logic.defaultAccent);
        }

        function test_backgroundIsTheDarkenedCoverInTheRoundedPage() {
            // The logo is a bright red picture: what shows of it is its blur under 180/255 of black.
            const page = createPage(createPlayer({ union_cover: "qrc:/image/zavodid.png" }));
            const image = grabPage(page);
            const brightness = (pixel) => Math.max(pixel.r, pixel.g, pixel.b);
            // Right of the lyrics, where nothing lies over the background.
            const middle = image.pixel(page.width * 0.9, page.height / 2);
            compare(middle.a, 1, "opaque inside the page");
            verify(brightness(middle) < 0.33, "darkened: " + middle);
            verify(middle.r > 0.15 && middle.r > middle.b + 0.06, "the cover's colour shows: " + middle);
            verify(brightness(image.pixel(page.width * 0.9, 2)) < brightness(middle),
                   "the blur fades out towards the page's edges");
            // Another song's cover replaces the picture.
            page.player.union_cover = "";
            tryVerify(() => part(page, "blurredCover").status === Image.Ready);
            waitForRendering(page);
            const other = grabImage(page).pixel(page.width * 0.9, page.height / 2);
            verify(other.r < middle.r - 0.06, "the default cover's darker blur shows: " + other);

            // Beyond the rounded corners the window beneath shows.
            const beneath = root.Window.window.color;
            for (const corner of [image.pixel(0, 0), image.pixel(page.width - 1, page.height - 1)]) {
                verify(Math.abs(corner.r - beneath.r) + Math.abs(corner.g - beneath.g) + Math.abs(corner.b - beneath.b)
                       < 0.05, "the corners are cut round: " + corner + " over " + beneath);
            }
        }

        function test_playButtonShowsItsGlyph_data() {
            return [ { tag: "paused", paused: true }, { tag: "playing", paused: false } ];
        }

        // The dark glyph on the white disc, on every scene graph backend.
        function test_playButtonShowsItsGlyph(data) {
            const page = createPage(createPlayer({ isPaused: data.paused }));
            const button = part(page, "pagePlayButton");
            tryVerify(() => button.children[0].status === Image.Ready);
            waitForRendering(page);
            const image = grabImage(button);
            let dark = 0;
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x) {
                    const pixel = image.pixel(x, y);
                    if (Math.max(pixel.r, pixel.g, pixel.b) < 0.4)
                        ++dark;
                }
            }
            verify(dark > 40, "the glyph shows in dark grey (" + dark + " dark pixels)");
        }

        function test_songTextsAndDefaults() {
            const page = createPage();
            verify(page.player === playlistmanager);
            compare(part(page, "pageTitle").text, "默认歌曲");
            compare(part(page, "pageSinger").text, "默认歌手");
            compare(part(page, "disc").source.toString(), "qrc:/image/touxi.jpg");
            compare(page.lyricList.count, 0, "no song, no lyric lines");
            page.player = null;
            compare(part(page, "pageTitle").text, "........");
            compare(part(page, "pageSinger").text, ".....");
        }

        // A short name is centred over the disc; a long one stays on one line within the disc column, cut with an
        // ellipsis, instead of running off the page on the left and under the lyrics on the right.
        function test_songTextsStayInTheDiscColumn() {
            const player = createPlayer({ currentTitle: "晴天", currentsingername: "周杰伦" });
            const page = createPage(player);
            const title = part(page, "pageTitle");
            verify(!title.truncated);
            // Its white letters are as far from either end of the column. The grab is of the whole window: an item's
            // own grab is taken at its place within its parent.
            const picture = grabImage(root);
            const area = title.mapToItem(root, 0, 0, title.width, title.height);
            const inked = [];
            for (let x = Math.ceil(area.x); x < area.x + area.width; ++x) {
                for (let y = Math.ceil(area.y); y < area.y + area.height; ++y) {
                    const pixel = picture.pixel(x, y);
                    if (pixel.r > 0.9 && pixel.g > 0.9 && pixel.b > 0.9) {
                        inked.push(x);
                        break;
                    }
                }
            }
            verify(inked.length > 10, "the name is drawn");
            const margins = [inked[0] - area.x, area.x + area.width - 1 - inked[inked.length - 1]];
            verify(Math.abs(margins[0] - margins[1]) <= 3, "margins " + margins);

            const longName = "Letters to June (Live at the Royal Albert Hall, Remastered Anniversary Edition) 第二版";
            player.currentTitle = longName;
            player.currentsingername = longName + " & Echo Lane";
            const column = part(page, "disc").parent.parent;
            for (const name of ["pageTitle", "pageSinger"]) {
                const text = part(page, name);
                verify(text.truncated, name + " is cut");
                compare(text.lineCount, 1);
                const left = text.mapToItem(page, 0, 0).x;
                verify(left >= column.x - 0.5, name + " starts at " + left + ", the column at " + column.x);
                verify(left + text.width <= column.x + column.width + 0.5, name + " ends past the column");
            }
        }

        function test_transportFollowsTheMode_data() {
            return [
                { tag: "normal", type: 0, calls: ["previous", "playPause", "next", "seek 1"] },
                // In a room the transport asks the room; seeks are not offered there.
                { tag: "together", type: 1, calls: ["previous", "playPause", "next"] }
            ];
        }

        function test_transportFollowsTheMode(data) {
            const player = createPlayer({ type: data.type });
            const page = createPage(player);
            mouseClick(part(page, "pagePreviousButton"));
            mouseClick(part(page, "pagePlayButton"));
            mouseClick(part(page, "pageNextButton"));
            const area = part(page, "pageSeekArea");
            const y = area.height / 2;
            mousePress(area, area.width / 2, y);
            mouseMove(area, area.width + 100, y);
            mouseRelease(area, area.width + 100, y);
            compare(player.calls, data.calls);
            compare(part(page, "pagePreviousButton").opacity, data.type === 1 ? 0.3 : 1.0);

            // The play mode: the next one on the user's queue; in a room it stays, dimmed, and says why.
            const mode = part(page, "pagePlayModeButton");
            mouseClick(mode);
            compare(String(mode.glyph), data.type === 1 ? "qrc:/image/xunhuan.png" : "qrc:/image/danqu.png");
            compare(mode.hint, data.type === 1 ? "一起听时由房间决定播放顺序" : "单曲循环");
            compare(mode.opacity, data.type === 1 ? 0.4 : 1.0);
        }

        function test_collapseAndDrag() {
            const page = createPage(createPlayer());
            page.hostWindow.lyricsOpened = true;
            mouseClick(part(page, "collapseButton"));
            verify(!page.hostWindow.lyricsOpened);

            page.hostWindow.maximise();
            mousePress(page, 500, 400);
            mouseMove(page, 503, 405);
            compare(page.hostWindow.calls, ["maximise"], "a move of 5 px is no drag");
            mouseMove(page, 506, 405);
            mouseRelease(page, 506, 405);
            compare(page.hostWindow.calls, ["maximise", "showNormal", "startSystemMove"]);
            compare(page.hostWindow.panelRadius, 20, "restored by the drag: the panels are rounded again");
        }

        function test_mainWindowCreatesThePageWhenOpenedAndUnloadsItWhenDown() {
            const component = Qt.createComponent("qrc:/main.qml");
            compare(component.status, Component.Ready, component.errorString());
            const window = component.createObject(null);
            try {
                const loader = window.playingPageLoader;
                verify(!loader.item, "not created before it first opens");
                window.lyricsOpened = true;
                tryVerify(() => loader.item !== null);
                tryCompare(loader, "y", 0);
                window.lyricsOpened = false;
                verify(loader.item !== null, "kept while it slides down");
                tryCompare(loader, "y", window.height);
                compare(loader.item, null, "unloaded once it is down");
                window.lyricsOpened = true;
                tryVerify(() => loader.item !== null, 1000, "created again when it opens again");
                tryCompare(loader, "y", 0);
            } finally {
                window.destroy();
            }
        }
    }
}
