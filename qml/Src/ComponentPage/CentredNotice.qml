// A page that shows one centred notice and nothing else: the placeholder pages and the stand-ins of pages to come.
import QtQuick
import "../BasicConfig"

Rectangle {
    property alias text: notice.text
    property alias textColor: notice.color

    color: "transparent"

    Text {
        id: notice
        anchors.centerIn: parent
        font.family: "黑体"
        font.pixelSize: 20
        color: AppTheme.textPrimary
    }
}
