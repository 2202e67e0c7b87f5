// The page of the user's own playlists; shows its title until its content is built.
import QtQuick

CentredNotice {
    objectName: "UserPlaylistPage"
    anchors.fill: parent
    text: qsTr("我的歌单")
}
