// The playlist detail page; shows its title until its content is built.
import QtQuick
import "qrc:/Src/BasicConfig"

CentredNotice {
    objectName: "PlaylistDetailPage"
    anchors.fill: parent
    text: BasicConfig.playlistDetailName !== "" ? BasicConfig.playlistDetailName : qsTr("歌单详情")
}
