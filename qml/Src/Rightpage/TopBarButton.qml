import QtQuick
import "../BasicConfig"
import "../Bottompage"

CircleButton {
    width: 28
    height: 28
    anchors.verticalCenter: parent.verticalCenter
    glyphSize: 14
    glyphColor: AppTheme.iconDefault
    hoverColor: AppTheme.iconButtonHover
}
