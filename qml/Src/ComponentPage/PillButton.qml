// A rounded text button of the catalogue pages ("▶ 立即播放", "▶ 播放全部", the row actions).
import QtQuick
import "qrc:/Src/BasicConfig"

Rectangle {
    id: button

    property alias text: label.text
    property alias textColor: label.color
    property alias fontSize: label.font.pixelSize
    property alias bold: label.font.bold
    property color idleColor: "#e94560"
    property color hoverColor: "#533483"
    property int colorDuration: AppTheme.animFast
    readonly property alias hovered: pointer.containsMouse

    signal tapped()

    radius: height / 2
    color: hovered && enabled ? hoverColor : idleColor
    opacity: enabled ? 1 : 0.5
    Behavior on color { ColorAnimation { duration: button.colorDuration } }

    Text {
        id: label
        anchors.centerIn: parent
        font.family: "黑体"
        color: "#ffffff"
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.tapped()
    }
}
