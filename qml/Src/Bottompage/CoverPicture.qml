import QtQuick

// A picture the program's image provider `provider` makes from a cover, at `sourceSize` (by default the item's own
// size). Until the picture of a new cover is ready, the previous one stays, so a song change never blanks it.
Item {
    id: picture

    property string provider
    property url source
    property size sourceSize: Qt.size(width, height)
    property bool mipmap: false
    // Off for a picture shown at its own size: sampling it exactly is cheaper and looks the same.
    property bool smooth: true
    readonly property url providedUrl: source.toString() === "" || sourceSize.width <= 0 || sourceSize.height <= 0
                                       ? "" : "image://" + provider + "/" + encodeURIComponent(source.toString())
    readonly property alias status: current.status

    component Shown: Image {
        anchors.fill: parent
        sourceSize: picture.sourceSize
        asynchronous: true
        smooth: picture.smooth
        mipmap: picture.mipmap
    }

    Shown {
        id: previous
        visible: current.status !== Image.Ready
    }

    Shown {
        id: current
        source: picture.providedUrl
        // Both show the same cached picture, so the previous one costs nothing once the new one is ready.
        onStatusChanged: {
            if (status === Image.Ready)
                previous.source = source;
        }
    }
}
