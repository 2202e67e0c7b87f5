// The favourites page: not made yet, and nothing opens it.
import QtQuick
import "qrc:/Src/BasicConfig"

CentredNotice {
    objectName: "MyfavoriteMusic"
    anchors.fill: parent
    color: AppTheme.bgContent
    text: "我最喜欢的音乐（未完成)"
}
