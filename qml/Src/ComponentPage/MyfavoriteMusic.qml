// The favourites page "我喜欢": the songs the user loves, newest first.
import QtQuick

SongMemoryPage {
    objectName: "MyfavoriteMusic"
    anchors.fill: parent
    title: qsTr("我喜欢")
    emptyText: qsTr("还没有喜欢的歌曲，点歌曲旁的心就会收藏在这里")
    playAllToast: qsTr("正在播放我喜欢的歌曲")
    list: favourites
}
