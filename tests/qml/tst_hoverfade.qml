import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Bottompage"
import "qrc:/Src/ComponentPage"

// Hover backgrounds fade in and out in their own colour: in the light theme, a fade that starts from "transparent"
// (black with alpha 0) shows a grey row on its way to a light one. The stage is a visible item beside the test case,
// so that hovering reaches what it holds.
Item {
    id: stage
    width: 800
    height: 400

    TestCase {
        id: testCase
        name: "HoverFade"
        when: windowShown

        readonly property var song: ({ songname: "晴天", title: "晴天", singername: "周杰伦", songhash: "h1",
                                       union_cover: "", album_name: "叶惠美", duration: "04:29" })
        readonly property var playlist: ({ specialname: "歌单", intro: "", imgurl: "", tags: "" })

        Component {
            id: trackRow
            SongRow { width: 700; song: testCase.song; position: 0; current: false; windowWidth: 700
                      togetherMode: false; loved: false; hoverColor: AppTheme.bgCard; labelledActions: true
                      offersPlayNext: true; titleWidth: 700 - 312 }
        }
        Component {
            id: hotSongCard
            HotSongCard { width: 160; height: 210; index: 0; modelData: testCase.song; currentSonghash: "" }
        }
        Component {
            id: playlistCard
            PlaylistCard { width: 300; height: 100; index: 0; modelData: testCase.playlist }
        }
        Component {
            id: searchResultRow
            SongRow { width: 700; song: testCase.song; position: 0; current: false; windowWidth: 700
                      togetherMode: false; loved: false; offersAddToQueue: true; actionsX: 700 * 0.28 }
        }
        Component {
            id: circleButton
            CircleButton { width: 36; height: 36; hoverColor: AppTheme.bgCard }
        }

        function init() {
            AppTheme.settingsStore = null
            AppTheme.isDark = false
        }

        function rectanglesIn(item, found) {
            if (item.color !== undefined && item.radius !== undefined)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                rectanglesIn(item.children[i], found)
            return found
        }

        function colours(rectangles) {
            return rectangles.map(rectangle => Qt.rgba(rectangle.color.r, rectangle.color.g, rectangle.color.b,
                                                       rectangle.color.a))
        }

        function sameColour(a, b) {
            const near = (x, y) => Math.abs(x - y) < 1.5 / 255
            return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a)
        }

        function sameShade(a, b) {
            return sameColour(Qt.rgba(a.r, a.g, a.b, 1), Qt.rgba(b.r, b.g, b.b, 1))
        }

        // Samples every background each frame until the fade has settled on the colours it ends with.
        function sampleUntilSettled(rectangles) {
            const samples = []
            let previous = null
            let steady = 0
            tryVerify(() => {
                const now = colours(rectangles)
                samples.push(now)
                steady = previous && now.every((colour, i) => sameColour(colour, previous[i])) ? steady + 1 : 0
                previous = now
                return steady >= 5
            }, 5000)
            return samples
        }

        // A background that fades to nothing keeps its colour's shade in every frame of the fade, both ways.
        function verifyFadesInItsOwnColour(samples, shown, what) {
            for (const frame of samples) {
                frame.forEach((colour, i) => {
                    if (colour.a > 0 && shown[i].a > 0)
                        verify(sameShade(colour, shown[i]),
                               what + ": background " + i + " passes through " + colour + " on its way to " + shown[i])
                })
            }
        }

        function test_hoverFadesInTheHoverColour_data() {
            return [
                { tag: "track row", component: trackRow },
                { tag: "hot song card", component: hotSongCard },
                { tag: "playlist card", component: playlistCard },
                { tag: "circle button", component: circleButton }
            ]
        }

        function test_hoverFadesInTheHoverColour(data) {
            const item = createTemporaryObject(data.component, stage, { x: 20, y: 20 })
            verify(item)
            const rectangles = rectanglesIn(item, [])
            mouseMove(stage, 790, 390)
            const idle = colours(rectangles)

            mouseMove(item, 5 + item.width / 2, item.height / 2)
            const fadingIn = sampleUntilSettled(rectangles)
            const shown = fadingIn[fadingIn.length - 1]
            verify(shown.some((colour, i) => !sameColour(colour, idle[i])), "hovering shows a background")
            idle.forEach((colour, i) => {
                if (colour.a === 0 && shown[i].a > 0)
                    verify(sameShade(colour, shown[i]), "background " + i + " waits in " + colour + " for " + shown[i])
            })
            verifyFadesInItsOwnColour(fadingIn, shown, "hovering")

            mouseMove(stage, 790, 390)
            verifyFadesInItsOwnColour(sampleUntilSettled(rectangles), shown, "leaving")
        }

        function test_aRowStaysHoveredWhileItsButtonIs_data() {
            return [
                { tag: "track row next", component: trackRow, button: "playNextButton", shows: "bgNavHover" },
                { tag: "track row now", component: trackRow, button: "playNowButton", shows: "" },
                { tag: "search result", component: searchResultRow, button: "addToQueueButton",
                  shows: "iconButtonHover" }
            ]
        }

        // Resting on a row's button keeps the row hovered, so the buttons stay, and the button shows its own hover
        // (the "下一首播放" one fading in from its own colour).
        function test_aRowStaysHoveredWhileItsButtonIs(data) {
            const row = createTemporaryObject(data.component, stage, { x: 20, y: 20 })
            mouseMove(row, row.width - 5, row.height / 2)
            tryVerify(() => row.hovered)
            const button = findChild(row, data.button)
            tryCompare(button, "visible", true)
            const idle = Qt.rgba(button.color.r, button.color.g, button.color.b, button.color.a)
            if (data.shows !== "") {
                compare(idle.a, 0)
                verify(sameShade(idle, AppTheme[data.shows]), idle + " for " + AppTheme[data.shows])
            }
            // The buttons take their places once the row has laid them out.
            tryVerify(() => !isPolishScheduled(button.parent))
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered)
            const hovered = data.shows !== "" ? AppTheme[data.shows] : button.hoverColor
            tryVerify(() => sameColour(button.color, hovered), 5000, button.color + " for " + hovered)
            for (let frame = 0; frame < 10; ++frame) {
                verify(row.hovered)
                verify(button.visible)
                verify(button.hovered)
                wait(20)
            }
        }
    }
}
