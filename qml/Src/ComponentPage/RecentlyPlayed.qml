// The side bar entry "最近播放": not made yet.
import QtQuick
import "qrc:/Src/BasicConfig"

CentredNotice {
    objectName: "RecentlyPlayed"
    anchors.fill: parent
    color: AppTheme.bgContent
    text: "最近播放（未完成)"
}
