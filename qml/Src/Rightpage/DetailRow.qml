import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"

Row {
    property alias glyph: detailIcon.source
    property alias text: detailText.text
    readonly property bool hasText: detailText.text !== ""

    spacing: 6
    visible: hasText
    TintedIcon {
        id: detailIcon
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        color: AppTheme.textMuted
    }
    Text {
        id: detailText
        anchors.verticalCenter: parent.verticalCenter
        font.family: "黑体"
        font.pixelSize: 11
        color: AppTheme.textMuted
    }
}
