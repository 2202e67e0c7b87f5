import QtQuick
import "../Bottompage/PlayerLogic.js" as Logic

// The soft glow in the accent colour under the disc: six blurred circles laid over each other, computed once per
// accent colour into one picture (500 across, centred on the disc) instead of being blurred by shader effects.
Image {
    id: glow

    property string accent: Logic.defaultAccent
    readonly property string shownAccent: Logic.accentText(accent)

    width: 500
    height: 500
    source: "image://discglow/" + shownAccent.substring(1)
    sourceSize.width: 500
    sourceSize.height: 500
    asynchronous: true
    // Shown at its own size.
    smooth: false
    // Held only while the page is up.
    cache: false
}
