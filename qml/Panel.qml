// A panel whose rounding shows only on the window's outer corners: squares of its own colour cover the others.
import QtQuick
import "Src/BasicConfig"

Rectangle {
    id: panel

    property bool squareTopLeft: false
    property bool squareTopRight: false
    property bool squareBottomLeft: false
    property bool squareBottomRight: false

    radius: mainWindow.panelRadius
    clip: true
    Behavior on color { ColorAnimation { duration: AppTheme.animThemeTransition } }

    CornerSquare { visible: panel.squareTopLeft; anchors.top: parent.top; anchors.left: parent.left }
    CornerSquare { visible: panel.squareTopRight; anchors.top: parent.top; anchors.right: parent.right }
    CornerSquare { visible: panel.squareBottomLeft; anchors.bottom: parent.bottom; anchors.left: parent.left }
    CornerSquare { visible: panel.squareBottomRight; anchors.bottom: parent.bottom; anchors.right: parent.right }
}
