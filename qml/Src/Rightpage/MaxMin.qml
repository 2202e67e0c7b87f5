// The window buttons of the top bar: minimise, maximise or restore, close.
import QtQuick
import QtQuick.Window
import "qrc:/Src/BasicConfig"

Row {
    id: buttons

    // Whether the window is maximised; drives the middle glyph.
    property bool maximised: false

    signal minimiseRequested()
    signal maximiseToggled()
    signal closeRequested()

    spacing: 8

    component WindowButton: Rectangle {
        id: button

        property alias glyph: buttonIcon.source
        property color hoverColor: AppTheme.iconButtonHover

        signal clicked()

        width: 28
        height: 28
        radius: 14
        color: buttonMouse.containsMouse ? hoverColor : AppTheme.transparentOf(hoverColor)
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        TintedIcon {
            id: buttonIcon
            anchors.centerIn: parent
            width: 14
            height: 14
            color: AppTheme.iconDefault
        }

        MouseArea {
            id: buttonMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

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
