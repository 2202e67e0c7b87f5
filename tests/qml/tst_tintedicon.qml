import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// Glyphs show in the colour asked for, on whichever scene graph draws them (the offscreen one is the software one).
Item {
    id: stage
    width: 200
    height: 100

    // Black behind the glyph: each pixel it draws is then its colour scaled by the glyph's coverage.
    Rectangle {
        id: backdrop
        width: 40
        height: 40
        color: "black"
    }

    TestCase {
        name: "TintedIcon"
        when: windowShown

        Component {
            id: iconComponent
            TintedIcon { x: 4; y: 4; width: 32; height: 32; source: "qrc:/image/play.png" }
        }

        function pixelsOf(image) {
            const found = []
            for (let y = 0; y < image.height; ++y) {
                for (let x = 0; x < image.width; ++x)
                    found.push(image.pixel(x, y))
            }
            return found
        }

        // Some pixels in the colour itself, and none of another shade.
        function verifyDrawnIn(colour) {
            const target = Qt.color(colour)
            const pixels = pixelsOf(grabImage(backdrop))
            const full = pixels.filter(pixel => Qt.colorEqual(pixel, target))
            verify(full.length > 20, "the glyph shows in " + colour + ": " + full.length + " pixels")
            const sum = target.r + target.g + target.b
            for (const pixel of pixels) {
                const coverage = (pixel.r + pixel.g + pixel.b) / sum
                verify(Math.abs(pixel.r - target.r * coverage) < 0.04 && Math.abs(pixel.g - target.g * coverage) < 0.04
                       && Math.abs(pixel.b - target.b * coverage) < 0.04, pixel + " in a glyph drawn in " + colour)
            }
        }

        function shown(icon) {
            tryCompare(icon, "status", Image.Ready)
            waitForRendering(backdrop)
        }

        function test_theGlyphTakesTheColour_data() {
            return [
                { tag: "light theme icon", colour: "#444455" },
                { tag: "accent", colour: "#FF6B6B" },
                { tag: "white", colour: "#FFFFFF" }
            ]
        }

        function test_theGlyphTakesTheColour(data) {
            const icon = createTemporaryObject(iconComponent, backdrop, { color: data.colour })
            shown(icon)
            verifyDrawnIn(data.colour)
        }

        // Each colour is its own picture: a change repaints, and a colour with alpha paints the glyph see-through.
        function test_aColourChangeRepaints() {
            const icon = createTemporaryObject(iconComponent, backdrop, { color: "#FF0000" })
            shown(icon)
            verifyDrawnIn("#FF0000")
            icon.color = "#00FF00"
            shown(icon)
            verifyDrawnIn("#00FF00")
            icon.color = "#8000FF00"
            shown(icon)
            verifyDrawnIn("#008000")
        }
    }
}
