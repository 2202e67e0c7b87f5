// A value shown on the right of a settings row.
import QtQuick
import "../../BasicConfig"

Text {
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    font.family: "黑体"
    font.pixelSize: 13
    color: AppTheme.textSecondary
}
