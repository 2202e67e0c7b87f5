// The favourites page "本地收藏": the songs the user hearted on this computer, newest first. The account's playlist
// "我喜欢" on the service is another list, under 我的歌单.
import QtQuick

SongMemoryPage {
    objectName: "MyfavoriteMusic"
    anchors.fill: parent
    title: qsTr("本地收藏")
    where: qsTr("保存在这台电脑上，不会同步到账号的「我喜欢」歌单")
    emptyText: qsTr("还没有收藏的歌曲，点歌曲旁的心就会收藏在这台电脑上")
    playAllToast: qsTr("正在播放本地收藏的歌曲")
    list: favourites
}
