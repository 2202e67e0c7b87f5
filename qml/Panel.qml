// A panel whose rounding (its radius, the window's) shows only on the window's outer corners: squares of its own
// colour cover the others.
pragma ComponentBehavior: Bound
import QtQuick
import "Src/BasicConfig"

Rectangle {
    id: panel

    property bool squareTopLeft: false
    property bool squareTopRight: false
    property bool squareBottomLeft: false
    property bool squareBottomRight: false

    clip: true
    Behavior on color { ColorAnimation { duration: AppTheme.animThemeTransition } }

    CornerSquare { color: panel.color; visible: panel.squareTopLeft; anchors.top: parent.top; anchors.left: parent.left }
    CornerSquare { color: panel.color; visible: panel.squareTopRight; anchors.top: parent.top; anchors.right: parent.right }
    CornerSquare { color: panel.color; visible: panel.squareBottomLeft; anchors.bottom: parent.bottom; anchors.left: parent.left }
    CornerSquare { color: panel.color; visible: panel.squareBottomRight; anchors.bottom: parent.bottom; anchors.right: parent.right }
}
