// The listen-together page; shows its title until its content is built.
import QtQuick

CentredNotice {
    objectName: "musictogether"
    anchors.fill: parent
    text: qsTr("一起听歌")
}
