import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

TextField {
    height: 42
    leftPadding: 14
    rightPadding: 14
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textPlaceholder
    selectionColor: AppTheme.accent
    font.family: "黑体"
    font.pixelSize: 14
    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgInput
        border.width: 1
        border.color: parent.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
        Behavior on border.color { ColorAnimation { duration: AppTheme.animFast } }
    }
}
