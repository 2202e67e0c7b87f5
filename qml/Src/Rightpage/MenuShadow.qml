// The user menu's shadow.
import QtQuick
import Qt5Compat.GraphicalEffects

DropShadow {
    anchors.fill: parent
    horizontalOffset: 0
    verticalOffset: 4
    radius: 12
    samples: 16
    color: "#40000000"
}
