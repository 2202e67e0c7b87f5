import QtQuick
import QtQuick.Controls
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Bottompage"

Rectangle {
    width: parent.width
    height: 1
    color: AppTheme.borderSubtle
}
