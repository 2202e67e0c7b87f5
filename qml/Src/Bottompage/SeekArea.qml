import QtQuick
import "PlayerLogic.js" as Logic

// Pointer handling of a progress track: a press starts a preview that follows the pointer, clamped to the track;
// the release asks for the previewed position once. The area reaches `margin` past both ends of the track.
MouseArea {
    id: seek

    required property real trackWidth
    property real margin: 8
    property bool dragging: false
    property real previewWidth: 0

    signal seekRequested(real fraction)

    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("播放进度")

    function preview(pointerX) {
        previewWidth = trackWidth * Logic.seekFraction(pointerX - margin, trackWidth);
    }

    onPressed: mouse => {
        dragging = true;
        preview(mouse.x);
    }
    onPositionChanged: mouse => {
        if (dragging)
            preview(mouse.x);
    }
    onReleased: {
        if (!dragging)
            return;
        dragging = false;
        seekRequested(trackWidth > 0 ? previewWidth / trackWidth : 0);
    }
    onCanceled: dragging = false
}
