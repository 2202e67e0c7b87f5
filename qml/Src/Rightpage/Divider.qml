import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

Rectangle {
    width: parent.width
    height: 1
    color: AppTheme.borderSubtle
}
