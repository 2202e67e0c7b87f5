// What the results tab shows while a search runs: six shimmering skeleton rows and "正在搜索...".
pragma ComponentBehavior: Bound
import QtQuick
import "../BasicConfig"

Rectangle {
    id: overlay

    color: AppTheme.bgLoadingOverlay

    // Swallows the pointer so that the rows beneath cannot be used while they are about to be replaced.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Column {
        x: 20
        y: 30
        width: overlay.width - 40
        spacing: 12

        Repeater {
            model: 6
            delegate: Rectangle {
                id: skeletonRow
                required property int index
                width: parent.width
                height: 60
                radius: 8
                color: AppTheme.bgCard
                clip: true

                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    Rectangle { width: 40; height: 40; radius: 6; color: AppTheme.progressTrack }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Rectangle {
                            width: 120 + 20 * skeletonRow.index; height: 12; radius: 4; color: AppTheme.progressTrack
                        }
                        Rectangle {
                            width: 80 + 15 * skeletonRow.index; height: 10; radius: 4; color: AppTheme.progressTrack
                        }
                    }
                }

                Rectangle {
                    id: shimmer
                    width: skeletonRow.width
                    height: skeletonRow.height
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 0.4; color: "transparent" }
                        GradientStop { position: 0.5; color: AppTheme.isDark ? "#15FFFFFF" : "#10FF8A80" }
                        GradientStop { position: 0.6; color: "transparent" }
                        GradientStop { position: 1.0; color: "transparent" }
                    }

                    NumberAnimation on x {
                        from: -skeletonRow.width
                        to: skeletonRow.width
                        duration: 1500
                        loops: Animation.Infinite
                        running: overlay.visible && overlay.Window.visibility !== Window.Hidden
                                 && overlay.Window.visibility !== Window.Minimized
                    }
                }
            }
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("正在搜索...")
            font.family: "黑体"
            font.pixelSize: 13
            color: AppTheme.textMuted
        }
    }
}
