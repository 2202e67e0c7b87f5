// The history page "最近播放": the songs heard lately, the last one first.
import QtQuick
import "../BasicConfig"

SongMemoryPage {
    id: page

    objectName: "RecentlyPlayed"
    anchors.fill: parent
    title: qsTr("最近播放")
    emptyText: qsTr("还没有播放记录")
    playAllToast: qsTr("正在播放最近播放的歌曲")
    list: queue ? queue.history : null
    offersPlayNext: true

    AccentButton {
        objectName: "clearButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 70
        height: 35
        radius: height / 2
        text: qsTr("清空")
        font.pixelSize: 13
        textColor: AppTheme.textPrimary
        idleColor: AppTheme.transparentOf(AppTheme.bgNavHover)
        hoverColor: AppTheme.bgNavHover
        border.width: 1
        border.color: AppTheme.borderDefault
        onTapped: if (page.list) page.list.clear()
    }
}
