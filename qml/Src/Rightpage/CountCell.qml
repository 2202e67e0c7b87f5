import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

Column {
    property alias value: valueText.text
    property alias label: labelText.text

    height: 36
    Text {
        id: valueText
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "黑体"
        font.pixelSize: 14
        font.bold: true
        color: AppTheme.textPrimary
    }
    Text {
        id: labelText
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: "黑体"
        font.pixelSize: 11
        color: AppTheme.textMuted
    }
}
