import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The playing song's marker: it moves while the song plays and stands still, still shown, while it is paused.
Item {
    id: root
    width: 200
    height: 200

    Component { id: playerComponent; PlayerStandIn {} }
    Component { id: markerComponent; PlayingMarker { width: 32; height: 32 } }
    Component {
        id: holderComponent
        Item {
            id: holder
            property var player
            readonly property alias marker: inner
            PlayingMarker { id: inner; width: 32; height: 32; player: holder.player; shown: true }
        }
    }

    TestCase {
        name: "PlayingMarker"
        when: windowShown

        function createMarker(paused) {
            const player = createTemporaryObject(playerComponent, root, { isPaused: paused });
            return createTemporaryObject(markerComponent, root, { player: player, shown: true });
        }

        // Whether the picture shown changes over half a second.
        function moves(marker) {
            tryCompare(marker, "status", AnimatedImage.Ready);
            const first = marker.currentFrame;
            for (let i = 0; i < 10; ++i) {
                wait(50);
                if (marker.currentFrame !== first)
                    return true;
            }
            return false;
        }

        function test_movesOnlyWhilePlaying() {
            const marker = createMarker(false);
            verify(marker.visible);
            verify(marker.frameCount > 1, "an animated marker");
            verify(moves(marker), "moves while the song plays");

            marker.player.isPaused = true;
            verify(marker.visible, "still shown while paused");
            verify(!moves(marker), "stands still while paused");

            marker.player.isPaused = false;
            verify(moves(marker), "moves again when the song resumes");
        }

        // The playback clock ticks while a marker moves, and stops once no marker moves, however the marker ends.
        function test_clockStopsWhenTheMovingMarkerEnds_data() {
            return [
                { tag: "paused", end: (marker, holder) => { marker.player.isPaused = true; } },
                { tag: "destroyed", end: (marker, holder) => marker.destroy() },
                { tag: "its holder destroyed", end: (marker, holder) => holder.destroy() }
            ];
        }

        function test_clockStopsWhenTheMovingMarkerEnds(data) {
            compare(PlaybackClock.users, 0);
            const player = createTemporaryObject(playerComponent, root, { isPaused: false });
            const holder = createTemporaryObject(holderComponent, root, { player: player });
            tryCompare(PlaybackClock, "users", 1);
            verify(PlaybackClock.ticker.running);
            data.end(holder.marker, holder);
            tryCompare(PlaybackClock, "users", 0);
            verify(!PlaybackClock.ticker.running);
        }

        function test_hiddenForOtherSongs() {
            const marker = createMarker(false);
            marker.shown = false;
            verify(!marker.visible);
            verify(!marker.playing, "an unseen marker never runs");
            compare(marker.source.toString(), "");
        }
    }
}
