// The window buttons of the top bar: minimise, maximise or restore, close.
import QtQuick
import QtQuick.Window
import "../BasicConfig"

Row {
    id: buttons

    // Whether the window is maximised; drives the middle glyph.
    property bool maximised: false

    signal minimiseRequested()
    signal maximiseToggled()
    signal closeRequested()

    spacing: 8

    WindowButton {
        objectName: "minimiseButton"
        glyph: "qrc:/image/minus_line.png"
        onClicked: buttons.minimiseRequested()
    }

    WindowButton {
        objectName: "maximiseButton"
        glyph: buttons.maximised ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
        onClicked: buttons.maximiseToggled()
    }

    WindowButton {
        objectName: "closeButton"
        glyph: "qrc:/image/close-circle_line.png"
        hoverColor: AppTheme.accentHover
        onClicked: buttons.closeRequested()
    }
}
