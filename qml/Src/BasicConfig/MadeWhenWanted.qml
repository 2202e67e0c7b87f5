// A popup, dialog or toast made the first time it is wanted rather than with the window that holds it: `item` is null
// until made() is first called; from then on the object stays, with its state, for the rest of the run.
import QtQuick

Loader {
    property url document
    // What the object is made with (its required properties, say).
    property var initialProperties: ({})

    active: false

    function made() {
        if (!item) {
            active = true
            setSource(document, initialProperties)
        }
        return item
    }
}
