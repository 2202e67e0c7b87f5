import QtQuick
import QtQuick.Window

Window {
    id: mainWindow
    width: 1057
    height: 752
    visible: true
    title: "Korvel音乐"
    color: "#1a1a21"

    Text {
        anchors.centerIn: parent
        color: "white"
        font.family: "黑体"
        font.pixelSize: 20
        text: playlistmanager.currentTitle !== "" ? playlistmanager.currentTitle : "Korvel音乐"
    }
}
