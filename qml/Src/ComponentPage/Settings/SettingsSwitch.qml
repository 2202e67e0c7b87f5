// An on/off switch in the theme's colours.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

Switch {
    id: control

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    padding: 0
    // The style sizes a switch by its label; this one has none.
    implicitWidth: 44
    implicitHeight: 24
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        radius: 12
        color: control.checked ? AppTheme.accent : AppTheme.progressTrack
        border.width: control.checked ? 0 : 1
        border.color: AppTheme.borderDefault
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: "#FFFFFF"
            Behavior on x { NumberAnimation { duration: AppTheme.animFast; easing.type: Easing.OutCubic } }
        }
    }
    contentItem: null
}
