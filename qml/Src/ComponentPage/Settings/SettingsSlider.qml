// A horizontal slider in the theme's colours; horizontal only, the equaliser makes its own vertical ones.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

Slider {
    id: control

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    implicitWidth: 220
    implicitHeight: 24
    padding: 0
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: AppTheme.progressTrack

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: AppTheme.progressFill
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 16
        height: 16
        radius: 8
        color: AppTheme.progressDot
        border.width: 2
        border.color: AppTheme.accent
        scale: control.pressed ? 1.15 : 1
        Behavior on scale { NumberAnimation { duration: AppTheme.animFast } }
    }
}
