import QtQuick

// A picture the program's image provider `provider` makes from a cover, at `sourceSize` (by default the item's own
// size). Two images take turns: the picture of a new cover loads into the hidden one while the shown one keeps the
// previous picture, so a song change never blanks it. Neither is kept in the image cache, so a picture's memory goes
// as soon as nothing shows it.
Item {
    id: picture

    property string provider
    property url source
    property size sourceSize: Qt.size(width, height)
    property bool mipmap: false
    // Off for a picture shown at its own size: sampling it exactly is cheaper and looks the same.
    property bool smooth: true
    readonly property url providedUrl: String(source) === "" || sourceSize.width <= 0 || sourceSize.height <= 0
                                       ? "" : "image://" + provider + "/" + encodeURIComponent(String(source))
    readonly property int status: String(shown.source) === String(providedUrl) ? shown.status : Image.Loading

    property Image shown: first
    readonly property Image hidden: shown === first ? second : first

    function takeTurn() {
        if (String(providedUrl) === String(shown.source))
            hidden.source = "";
        else
            hidden.source = providedUrl;
    }

    // Called only for a picture that has loaded: a turn's image also changes status while the picture is destroyed,
    // when nothing of the picture may be called any more.
    function showWhenReady(image) {
        if (image !== hidden)
            return;
        const previous = shown;
        shown = image;
        previous.source = "";
    }

    onProvidedUrlChanged: takeTurn()
    Component.onCompleted: takeTurn()

    Turn {
        id: first
        sourceSize.width: picture.sourceSize.width
        sourceSize.height: picture.sourceSize.height
        smooth: picture.smooth
        mipmap: picture.mipmap
        visible: first === picture.shown
        onStatusChanged: if (status === Image.Ready) picture.showWhenReady(first)
    }

    Turn {
        id: second
        sourceSize.width: picture.sourceSize.width
        sourceSize.height: picture.sourceSize.height
        smooth: picture.smooth
        mipmap: picture.mipmap
        visible: second === picture.shown
        onStatusChanged: if (status === Image.Ready) picture.showWhenReady(second)
    }
}
