// A small round button with a tinted glyph, as the room page's header and song rows use it.
import QtQuick
import "qrc:/Src/BasicConfig"

Rectangle {
    id: button

    property string icon: ""
    property int iconSize: 12
    property color tint: AppTheme.textSecondary
    signal clicked()

    radius: width / 2
    color: area.containsMouse ? AppTheme.iconButtonHover : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }

    TintedIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.icon
        color: button.tint
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
