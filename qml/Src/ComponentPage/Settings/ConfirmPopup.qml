// A modal question with a cancel and a confirm button, centred in the window.
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"

Popup {
    id: popup

    required property string title
    required property string message
    property string confirmText: qsTr("确定")
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    focus: true
    padding: AppTheme.spacingXL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: AppTheme.dialogOverlay }
    background: Rectangle {
        radius: AppTheme.radiusMedium
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder
    }

    contentItem: Column {
        spacing: AppTheme.spacingLarge

        Text {
            text: popup.title
            font.family: "黑体"
            font.pixelSize: 16
            font.bold: true
            color: AppTheme.textPrimary
        }

        Text {
            width: popup.availableWidth
            text: popup.message
            wrapMode: Text.Wrap
            lineHeight: 1.3
            font.family: "黑体"
            font.pixelSize: 13
            color: AppTheme.textSecondary
        }

        Row {
            anchors.right: parent.right
            spacing: AppTheme.spacingSmall

            SettingsButton {
                objectName: "cancelButton"
                text: qsTr("取消")
                onTapped: popup.close()
            }

            SettingsButton {
                objectName: "confirmButton"
                text: popup.confirmText
                primary: true
                onTapped: {
                    popup.close()
                    popup.confirmed()
                }
            }
        }
    }
}
