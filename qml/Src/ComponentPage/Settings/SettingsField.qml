// A text field of the settings page.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

TextField {
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    implicitWidth: 300
    height: 34
    leftPadding: 12
    rightPadding: 12
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textPlaceholder
    selectionColor: AppTheme.accent
    selectByMouse: true
    font.family: "黑体"
    font.pixelSize: 13
    background: Rectangle {
        radius: AppTheme.radiusSmall
        color: AppTheme.bgInput
        border.width: 1
        border.color: parent.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
        Behavior on border.color { ColorAnimation { duration: AppTheme.animFast } }
    }
}
