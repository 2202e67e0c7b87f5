import QtQuick
import "qrc:/Src/BasicConfig"
import "qrc:/Src/Bottompage"

CircleButton {
    width: 28
    height: 28
    anchors.verticalCenter: parent.verticalCenter
    glyphSize: 14
    glyphColor: AppTheme.iconDefault
    hoverColor: AppTheme.iconButtonHover
}
