import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The playing page's extras and the player bar's queue button against the real audio controls: the speed button
// steps through the offered rates, the volume glyph's wheel and slider with mute, "词" and the two queue buttons.
Item {
    id: root
    width: 1057
    height: 752

    Component {
        id: pageComponent
        Loader { source: "qrc:/Src/PlayingPage/PlayingPage.qml"; width: 1057; height: 752 }
    }
    Component {
        id: barComponent
        Loader { source: "qrc:/Src/Bottompage/Bottompage.qml"; width: 1057; height: 100 }
    }
    Component { id: windowComponent; WindowStandIn {} }
    Component { id: lyricsWindowComponent; QtObject { property bool visible: false } }

    SignalSpy { id: pushSpy; target: BasicConfig; signalName: "pushPage" }
    SignalSpy { id: indexSpy; target: BasicConfig; signalName: "indexchange" }
    SignalSpy { id: queueSpy; target: BasicConfig; signalName: "playQueueRequested" }

    TestCase {
        name: "PlayingExtras"
        when: windowShown

        function init() {
            audioControls.volume = 50;
            audioControls.muted = false;
            while (audioControls.rate !== 1.0)
                audioControls.cycleRate();
            pushSpy.clear();
            indexSpy.clear();
            queueSpy.clear();
        }

        function createTransport() {
            const loader = createTemporaryObject(pageComponent, root);
            verify(loader.item, "the playing page loads");
            loader.item.hostWindow = createTemporaryObject(windowComponent, root);
            waitForRendering(loader.item);
            return part(loader.item, "pageTransport");
        }

        function part(item, name) {
            const found = findChild(item, name);
            verify(found, name + " exists");
            return found;
        }

        function test_speedStepsThroughTheOfferedRates() {
            const transport = createTransport();
            const button = part(transport, "pageRateButton");
            const rates = audioControls.rates;
            verify(rates.length >= 1);
            compare(button.text, "1.0x");
            const shown = [];
            for (let i = 0; i < rates.length; ++i) {
                mouseClick(button);
                shown.push(audioControls.rate);
            }
            // Round once: every offered rate once, back at 1.0.
            compare(shown[shown.length - 1], 1.0);
            compare(shown.slice().sort().join(), rates.slice().sort().join());
            compare(button.text, "1.0x");
            if (rates.length > 2) {
                mouseClick(button);
                mouseClick(button);
                compare(button.text, audioControls.rateText);
                verify(button.text !== "1.0x");
            }
        }

        function test_wheelOverTheGlyphStepsTheVolume() {
            const glyph = part(createTransport(), "pageVolumeButton");
            mouseWheel(glyph, glyph.width / 2, glyph.height / 2, 0, 120);
            compare(audioControls.volume, 55);
            mouseWheel(glyph, glyph.width / 2, glyph.height / 2, 0, -120);
            mouseWheel(glyph, glyph.width / 2, glyph.height / 2, 0, -120);
            compare(audioControls.volume, 45);
            audioControls.volume = 98;
            mouseWheel(glyph, glyph.width / 2, glyph.height / 2, 0, 120);
            compare(audioControls.volume, 100);
        }

        function test_sliderAndMute() {
            const transport = createTransport();
            const glyph = part(transport, "pageVolumeButton");
            mouseClick(glyph);
            const slider = part(transport, "volumeSlider");
            tryVerify(() => slider.visible && slider.height > 0);
            compare(slider.value, 50);
            compare(part(transport, "volumePercent").text, "50%");
            // A press near the top of the groove is nearly full volume, and what the slider shows.
            mouseClick(slider, slider.width / 2, 2);
            verify(audioControls.volume > 90, "volume " + audioControls.volume);
            compare(slider.value, audioControls.volume);
            const chosen = audioControls.volume;

            const mark = part(transport, "pageMutedMark");
            verify(!mark.visible);
            mouseClick(part(transport, "muteButton"));
            verify(audioControls.muted);
            verify(mark.visible);
            compare(part(transport, "volumePercent").text, "静音");
            mouseClick(part(transport, "muteButton"));
            verify(!audioControls.muted);
            compare(audioControls.volume, chosen);
        }

        function test_lyricsLabelTogglesTheDesktopLyrics() {
            const transport = createTransport();
            const lyricsWindow = createTemporaryObject(lyricsWindowComponent, root);
            transport.lyricsWindow = lyricsWindow;
            const label = part(transport, "pageLyricsButton");
            mouseClick(label);
            verify(lyricsWindow.visible);
            compare(label.color, Qt.color("white"));
            mouseClick(label);
            verify(!lyricsWindow.visible);
        }

        function test_queueButtonsOpenThePlayQueue_data() {
            return [ { tag: "playing page", bar: false }, { tag: "player bar", bar: true } ];
        }

        function test_queueButtonsOpenThePlayQueue(data) {
            let button;
            if (data.bar) {
                const loader = createTemporaryObject(barComponent, root);
                waitForRendering(loader.item);
                button = part(loader.item, "queueButton");
            } else {
                button = part(createTransport(), "pageQueueButton");
            }
            mouseClick(button);
            compare(pushSpy.count, 1);
            compare(pushSpy.signalArguments[0][0], "qrc:/Src/ComponentPage/LocalMusic.qml");
            compare(indexSpy.signalArguments[0][0], 4);
            compare(queueSpy.count, 1);
        }
    }
}
