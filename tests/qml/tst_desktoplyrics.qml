import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/ComponentPage/DesktopLyricsLogic.js" as Logic

// The desktop lyrics window on two offscreen screens (a primary one of 1920 × 1040 at the origin and one of
// 1280 × 1024 left of it), with stand-ins for the play queue and the desktop lyrics settings.
Item {
    id: root

    Component { id: playerComponent; PlayerStandIn {} }

    Component {
        id: settingsComponent
        QtObject {
            property int horizontalX: 660
            property int horizontalY: 840
            property int horizontalWidth: 600
            property int horizontalHeight: 150
            property int verticalX: 1720
            property int verticalY: 370
            property int verticalWidth: 180
            property int verticalHeight: 300
            property bool locked: false
            property bool isVertical: false
            property real scale: 1.0
            property int fontSize: 22
            property bool isDark: false
            property bool placementStored: true
            property int saves: 0
            function saveConfig() { saves++ }
        }
    }

    TestCase {
        name: "DesktopLyrics"
        when: windowShown

        readonly property var lyricsComponent: Qt.createComponent("qrc:/Src/ComponentPage/DesktopLyrics.qml")

        // A shown window on its own player and settings, once it has placed itself.
        function createLyrics(playerValues, settingsValues, keepClearOf) {
            compare(lyricsComponent.status, Component.Ready, lyricsComponent.errorString())
            const player = createTemporaryObject(playerComponent, root, playerValues || {})
            const settings = createTemporaryObject(settingsComponent, root, settingsValues || {})
            const window = createTemporaryObject(lyricsComponent, root,
                                                 { player: player, settings: settings,
                                                   keepClearOf: keepClearOf || Qt.rect(0, 0, 0, 0) })
            window.show()
            waitForRendering(window.contentItem)
            tryVerify(() => window.centring, 2000, "placed, then centring")
            return window
        }

        function part(window, name) {
            const item = findChild(window.contentItem, name)
            verify(item, name + " exists")
            return item
        }

        function clickButton(window, name) {
            window.showControls = true
            const button = part(window, name)
            verify(button.visible, name + " is shown")
            mouseClick(button)
        }

        function test_lyricAndSweep_data() {
            return [
                { tag: "no lyric yet", lyric: "", index: -1, progress: 0, count: 0, shown: "Korvel音乐", ratio: 0 },
                { tag: "4 entries, index 1, half way", lyric: "故事的小黄花", index: 1, progress: 0.5, count: 4,
                  shown: "故事的小黄花", ratio: 0.375 },
                { tag: "before the first entry", lyric: "故事的小黄花", index: -1, progress: 0, count: 4,
                  shown: "故事的小黄花", ratio: 0 },
                { tag: "untimed line by its length", lyric: "暂无歌词", index: 1, progress: 0, count: 0,
                  shown: "暂无歌词", ratio: 0.25 }
            ]
        }

        function test_lyricAndSweep(data) {
            const window = createLyrics({ currlyric: data.lyric, lyricCharIndex: data.index,
                                          lyricCharProgress: data.progress, lyricCharCount: data.count })
            const text = part(window, "horizontalLyric")
            const highlight = part(window, "horizontalHighlight")
            compare(text.text, data.shown)
            compare(highlight.visible, data.ratio > 0)
            fuzzyCompare(highlight.width, data.ratio * text.width, 0.01)

            window.isVertical = true
            tryCompare(part(window, "verticalView"), "opacity", 1)
            const column = part(window, "verticalColumn")
            const verticalHighlight = part(window, "verticalHighlight")
            compare(column.characters.join(""), data.shown)
            compare(verticalHighlight.visible, data.ratio > 0)
            fuzzyCompare(verticalHighlight.height, data.ratio * column.height, 0.01)
        }

        // The vertical layout's rows (an item and two texts per character) are made only while it shows: the
        // horizontal layout makes none for line after line, and a switch back lets them go once they have faded.
        function test_verticalRowsOnlyWhileTheyShow() {
            const window = createLyrics({ currlyric: "故事的小黄花" })
            const columns = [part(window, "verticalColumn"), part(window, "verticalHighlight").children[0]]
            const rows = () => columns.map(column => Array.from(column.children)
                                                     .filter(row => row.modelData !== undefined).length)
            window.player.currlyric = "从出生那年就飘着"
            compare(rows(), [0, 0])

            window.isVertical = true
            compare(rows(), [8, 8])
            tryCompare(part(window, "verticalView"), "opacity", 1)
            window.player.currlyric = "童年的荡秋千"
            compare(rows(), [6, 6])

            window.isVertical = false
            verify(part(window, "verticalView").visible, "the vertical layout fades out")
            compare(rows(), [6, 6])
            tryCompare(part(window, "verticalView"), "visible", false)
            compare(rows(), [0, 0])
            compare(part(window, "horizontalLyric").text, "童年的荡秋千")
        }

        function test_zoomStopsAtItsLimits() {
            const window = createLyrics()
            const readout = part(window, "scaleReadoutText")
            // Four steps down leave the scale a hair above 0.6 in double arithmetic, so a fifth one is taken.
            for (let press = 0; press < 7; ++press)
                clickButton(window, "zoomOutButton")
            compare(readout.text, "50%")
            compare(window.settings.saves, 5)
            compare(window.settings.scale, window.scale)

            for (let press = 0; press < 12; ++press)
                clickButton(window, "zoomInButton")
            compare(readout.text, "150%")
            compare(window.settings.saves, 15)
            verify(window.width > 0 && window.height > 0)
        }

        function test_restoredPosition_data() {
            // The desktop spans 3200 × 1040 from the left screen's edge at x = -1280.
            const horizontalDefault = (window) => ({ x: Math.round(-1280 + (3200 - window.width) / 2),
                                                     y: Math.round(1040 - window.height - 50) })
            return [
                { tag: "nothing stored, horizontal", vertical: false, stored: [0, 0], expected: horizontalDefault },
                { tag: "nothing stored, vertical", vertical: true, stored: [0, 0],
                  expected: (window) => ({ x: Math.round(1920 - window.width - 20),
                                           y: Math.round((1040 - window.height) / 2) }) },
                { tag: "on the monitor left of the primary", vertical: false, stored: [-1000, 300],
                  expected: () => ({ x: -1000, y: 300 }) },
                { tag: "partly off the screen", vertical: false, stored: [1890, 1000],
                  expected: () => ({ x: 1890, y: 1000 }) },
                { tag: "off every screen, vertical layout", vertical: true, stored: [5000, 300],
                  expected: horizontalDefault },
                { tag: "above the desktop", vertical: false, stored: [100, -2000], expected: horizontalDefault }
            ]
        }

        function test_restoredPosition(data) {
            const stored = data.vertical ? { isVertical: true, verticalX: data.stored[0], verticalY: data.stored[1] }
                                         : { horizontalX: data.stored[0], horizontalY: data.stored[1] }
            const window = createLyrics({}, stored)
            const expected = data.expected(window)
            compare(window.x, expected.x)
            compare(window.y, expected.y)
        }

        function test_dragLeavesFiftyPixelsOnTheScreen_data() {
            return [
                { tag: "far right", dx: 5000, dy: 0, expected: (window, start) => ({ x: 1920 - 50, y: start.y }) },
                { tag: "far left", dx: -5000, dy: 0,
                  expected: (window, start) => ({ x: -window.width + 50, y: start.y }) },
                { tag: "far down", dx: 0, dy: 5000, expected: (window, start) => ({ x: start.x, y: 1040 - 50 }) },
                { tag: "far up", dx: 0, dy: -5000,
                  expected: (window, start) => ({ x: start.x, y: -window.height + 50 }) },
                { tag: "a little", dx: 30, dy: -20,
                  expected: (window, start) => ({ x: start.x + 30, y: start.y - 20 }) }
            ]
        }

        function test_dragLeavesFiftyPixelsOnTheScreen(data) {
            const window = createLyrics({}, { horizontalX: 800, horizontalY: 500 })
            const area = part(window, "dragArea")
            const start = { x: window.x, y: window.y }
            const expected = data.expected(window, start)
            mousePress(area, 10, 10)
            mouseMove(area, 10 + data.dx, 10 + data.dy)
            compare(window.x, expected.x)
            compare(window.y, expected.y)
            mouseRelease(area, 10 + data.dx, 10 + data.dy)
            compare(window.settings.saves, 1)
            compare(window.settings.horizontalX, expected.x)
            compare(window.settings.horizontalY, expected.y)
        }

        function test_lockedWindowOnlyOffersUnlock() {
            const window = createLyrics({}, { locked: true, horizontalX: 800, horizontalY: 500 })
            window.showControls = true
            for (const name of ["zoomOutButton", "scaleReadout", "zoomInButton", "layoutButton", "playButton",
                                "lockButton"])
                verify(!part(window, name).visible, name + " is hidden while locked")
            verify(part(window, "unlockButton").visible)

            const area = part(window, "dragArea")
            mousePress(area, 10, 10)
            mouseMove(area, 200, 10)
            mouseRelease(area, 200, 10)
            compare(window.x, 800, "a locked window stays")

            clickButton(window, "unlockButton")
            verify(!window.locked)
            compare(window.settings.locked, false)
            compare(window.settings.saves, 1)
            verify(window.lockNotice.visible)
            compare(part(window, "lockNoticeText").text, "已解锁 - 可拖动调整")

            clickButton(window, "lockButton")
            verify(window.locked)
            compare(part(window, "lockNoticeText").text, "已锁定 - 点击解锁图标解锁")
            tryVerify(() => !window.lockNotice.visible, 2500, "the notice goes after 1.5 s")
        }

        function test_alternatingLinesKeepTheCentre() {
            const window = createLyrics({ currlyric: "晴天" }, { horizontalX: 800, horizontalY: 500 })
            const startX = window.x
            const centre = window.x + window.width / 2
            // Lines wider than the control panel, so that each one resizes the window, by odd and even amounts.
            const longer = ["故事的小黄花从出生那年", "就飘着童年的荡秋千啊", "随记忆一直晃到现在 Re So So",
                            "吹着前奏望着天空 我想起花瓣", "我想起花瓣试着掉落 为你翘课", "为你翘课的那一天 花落的那一天",
                            "Re So So Si Do Si La So La Si Si"]
            const shortWidth = window.width
            for (let round = 0; round < 5; ++round) {
                for (const line of longer) {
                    window.player.currlyric = line
                    tryVerify(() => window.width > shortWidth, 1000, line + " widens the window")
                    tryVerify(() => Math.abs(window.x + window.width / 2 - centre) <= 0.5, 1000, line + " is centred")
                    window.player.currlyric = "晴天"
                    tryCompare(window, "width", shortWidth)
                    tryCompare(window, "x", startX, 1000, "back where it was after " + line)
                }
            }
        }

        function test_verticalCharacters_data() {
            const line = (length) => Array.from({ length: length }, (_, i) => String.fromCharCode(0x4E00 + i)).join("")
            return [
                { tag: "34 fit on 1080", text: line(34), height: 1080, rows: 34, cut: false },
                { tag: "35 on 1080: 33 and …", text: line(35), height: 1080, rows: 34, cut: true },
                { tag: "60 on 1040", text: line(60), height: 1040, rows: 33, cut: true },
                { tag: "too little room to cut", text: line(10), height: 100, rows: 10, cut: false }
            ]
        }

        function test_verticalCharacters(data) {
            const rows = Logic.verticalCharacters(data.text, 22, data.height)
            compare(rows.length, data.rows)
            compare(rows[rows.length - 1] === "…", data.cut)
            compare(rows.slice(0, data.cut ? rows.length - 1 : rows.length).join(""),
                    Array.from(data.text).slice(0, data.cut ? rows.length - 1 : data.text.length).join(""))
        }

        function test_punctuation_data() {
            return [
                { tag: "CJK comma", character: "，", turned: true },
                { tag: "ellipsis", character: "…", turned: true },
                { tag: "CJK quote", character: "“", turned: true },
                { tag: "ASCII mark", character: "!", turned: true },
                { tag: "ASCII bracket", character: "(", turned: true },
                { tag: "space", character: " ", turned: false },
                { tag: "letter", character: "a", turned: false },
                { tag: "digit", character: "7", turned: false },
                { tag: "CJK character", character: "晴", turned: false }
            ]
        }

        function test_punctuation(data) {
            compare(Logic.isPunctuation(data.character), data.turned)
        }

        function test_verticalLayoutInTheWindow() {
            const window = createLyrics({ currlyric: "晴天，阴天!" }, { isVertical: true })
            const column = part(window, "verticalColumn")
            const rotations = []
            for (let i = 0; i < column.children.length; ++i) {
                const row = column.children[i]
                if (row.modelData !== undefined)
                    rotations.push(row.children[0].rotation)
            }
            compare(rotations, [0, 0, 90, 0, 0, 90])

            window.player.currlyric = Array.from({ length: 60 }, (_, i) => String.fromCharCode(0x4E00 + i)).join("")
            compare(column.characters.length, 33)
            compare(column.characters[32], "…")
            verify(window.height <= 0.8 * window.availableHeight + 20, "the window stays within the desktop")
        }

        function test_layoutSwitchKeepsEachLayoutsPlace() {
            const window = createLyrics({}, { horizontalX: 800, horizontalY: 500, verticalX: 1500, verticalY: 200 })
            clickButton(window, "layoutButton")
            verify(window.isVertical)
            compare(window.settings.horizontalX, 800)
            compare(window.settings.horizontalY, 500)
            compare(window.settings.saves, 1)
            tryVerify(() => window.centring)
            compare(window.x, 1500)
            compare(window.y, 200)
            compare(part(window, "layoutButton").label, "横")

            clickButton(window, "layoutButton")
            verify(!window.isVertical)
            compare(window.settings.verticalX, 1500)
            tryVerify(() => window.centring)
            compare(window.x, 800)
            compare(window.y, 500)
        }

        // The player bar of a 1057 × 752 main window centred on the 1920 × 1040 primary screen.
        readonly property rect centredPlayerBar: Qt.rect(431, 144 + 752 - 100, 1057, 100)

        function rectangleOf(window) {
            return { x: window.x, y: window.y, width: window.width, height: window.height }
        }

        function test_firstPlaceIsClearOfThePlayerBar_data() {
            return [ { tag: "horizontal", vertical: false }, { tag: "vertical", vertical: true } ]
        }

        function test_firstPlaceIsClearOfThePlayerBar(data) {
            const window = createLyrics({}, { placementStored: false, isVertical: data.vertical }, centredPlayerBar)
            verify(!Logic.overlaps(rectangleOf(window), centredPlayerBar),
                   JSON.stringify(rectangleOf(window)) + " is clear of the player bar")
            if (!data.vertical)
                verify(window.y + window.height <= centredPlayerBar.y, "above the main window's bottom edge")
            // The place is kept as the layout's own, so that the next start opens there again.
            compare(data.vertical ? window.settings.verticalX : window.settings.horizontalX, window.x)
            compare(data.vertical ? window.settings.verticalY : window.settings.horizontalY, window.y)
        }

        function test_firstPlaceMovesClearWhenThePlayerBarIsKnownLate() {
            const window = createLyrics({}, { placementStored: false })
            verify(Logic.overlaps(rectangleOf(window), centredPlayerBar), "the desktop's default lies over the bar")
            window.keepClearOf = centredPlayerBar
            verify(!Logic.overlaps(rectangleOf(window), centredPlayerBar))
            compare(window.settings.horizontalY, window.y)
            // Only the first place moves: once the bar is known, the main window moving does not push the lyrics.
            const y = window.y
            window.keepClearOf = Qt.rect(431, y, 1057, 100)
            compare(window.y, y)
        }

        // The start-up hands in the main window, which is there (maybe not yet shown) before the lyrics are made.
        function test_firstPlaceFollowsTheMainWindowsPlayerBar_data() {
            return [ { tag: "bar known at creation", late: false }, { tag: "bar known once the window shows", late: true } ]
        }

        function test_firstPlaceFollowsTheMainWindowsPlayerBar(data) {
            const mainWindow = createTemporaryQmlObject("import QtQuick; QtObject { property rect playerBarOnDesktop }",
                                                        root)
            if (!data.late)
                mainWindow.playerBarOnDesktop = centredPlayerBar
            compare(lyricsComponent.status, Component.Ready, lyricsComponent.errorString())
            const window = createTemporaryObject(lyricsComponent, root,
                                                 { player: createTemporaryObject(playerComponent, root),
                                                   settings: createTemporaryObject(settingsComponent, root,
                                                                                   { placementStored: false }),
                                                   mainWindow: mainWindow })
            window.show()
            tryVerify(() => window.centring, 2000, "placed, then centring")
            if (data.late)
                mainWindow.playerBarOnDesktop = centredPlayerBar
            tryVerify(() => !Logic.overlaps(rectangleOf(window), centredPlayerBar), 2000,
                      JSON.stringify(rectangleOf(window)) + " is clear of the player bar")
            verify(window.y + window.height <= centredPlayerBar.y, "above the main window's bottom edge")
        }

        function test_layoutSwitchTakesSizeAndPlaceAtOnce() {
            const window = createLyrics({}, { horizontalX: 800, horizontalY: 500, verticalX: 1500, verticalY: 200 })
            const horizontalHeight = window.height
            clickButton(window, "layoutButton")
            // Before any turn of the event loop: never drawn at the old place in the new size.
            compare(window.x, 1500)
            compare(window.y, 200)
            compare(window.width, window.wantedWidth)
            tryVerify(() => window.height === window.wantedHeight)

            clickButton(window, "layoutButton")
            compare(window.x, 800)
            compare(window.y, 500)
            compare(window.height, horizontalHeight, "the horizontal height, not the vertical one")
            // A window manager reports a size asked for earlier, late: the next change of the lyric still takes the
            // size of the horizontal layout.
            window.height = 318
            window.player.currlyric = "故事的小黄花从出生那年就飘着"
            tryCompare(window, "height", horizontalHeight)
            verify(Math.abs(window.y - 500) <= 1)
        }

        function test_layoutSwitchStaysOffThePlayerBar_data() {
            return [
                { tag: "vertical place over the bar", start: false, stored: { horizontalX: 800, horizontalY: 300,
                                                                              verticalX: 900, verticalY: 700 } },
                { tag: "horizontal place over the bar", start: true, stored: { horizontalX: 800, horizontalY: 850,
                                                                               verticalX: 1700, verticalY: 300,
                                                                               isVertical: true } }
            ]
        }

        function test_layoutSwitchStaysOffThePlayerBar(data) {
            const window = createLyrics({}, data.stored, centredPlayerBar)
            verify(!Logic.overlaps(rectangleOf(window), centredPlayerBar))
            clickButton(window, "layoutButton")
            compare(window.isVertical, !data.start)
            tryVerify(() => window.height === window.wantedHeight && window.width === window.wantedWidth)
            verify(!Logic.overlaps(rectangleOf(window), centredPlayerBar),
                   JSON.stringify(rectangleOf(window)) + " is clear of the player bar")
        }

        function test_controlsFollowThePointer() {
            const window = createLyrics()
            mouseMove(window.contentItem, window.width + 40, window.height + 40)
            tryVerify(() => !window.showControls, 2500)
            mouseMove(window.contentItem, window.width / 2, window.height / 2)
            tryVerify(() => window.showControls, 1000, "hovering shows the controls")
            mouseMove(window.contentItem, window.width + 40, window.height + 40)
            tryVerify(() => window.hideTimer.running, 1000, "leaving starts the hide timer")
            verify(window.showControls, "they stay a while to reach the unlock button")
            tryVerify(() => !window.showControls, 2500)
        }

        function test_withoutACompositorTheWindowIsDark() {
            const window = createLyrics()
            verify(Qt.colorEqual(window.color, "transparent"))
            window.composited = false
            verify(!Qt.colorEqual(window.color, "transparent"))
            verify(window.color.r < 0.3 && window.color.g < 0.3 && window.color.b < 0.3, "dark behind white text")
        }

        function test_playButtonFollowsThePlayer() {
            const window = createLyrics({ isPaused: true })
            window.showControls = true
            const play = part(window, "playButton")
            compare(String(play.glyph), "qrc:/image/play.png")
            window.player.isPaused = false
            compare(String(play.glyph), "qrc:/image/paused.png")
            clickButton(window, "playButton")
            compare(window.player.calls, ["playPause"])
        }
    }
}
