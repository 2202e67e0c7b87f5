// A square corner for a Panel, in the panel's colour.
import QtQuick

Rectangle {
    width: 20
    height: 20
}
