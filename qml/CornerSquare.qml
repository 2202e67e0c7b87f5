// Takes the colour of the panel it sits in.
import QtQuick

Rectangle {
    width: 20
    height: 20
    color: parent.color
}
