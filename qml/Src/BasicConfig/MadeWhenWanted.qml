// A popup, dialog or toast made the first time it is wanted rather than with what holds it: from its `document` (with
// `initialProperties`) or from its `sourceComponent`. `item` is null until made() is first called; from then on the
// object stays, with its state, for the rest of the run.
import QtQuick

Loader {
    property url document
    // What the document's object is made with (its required properties, say).
    property var initialProperties: ({})

    active: false

    function made() {
        if (!item) {
            active = true
            if (String(document) !== "")
                setSource(document, initialProperties)
        }
        return item
    }
}
