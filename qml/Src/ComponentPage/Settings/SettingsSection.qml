// One section of the settings page: its title above a card that holds its rows.
import QtQuick
import "../../BasicConfig"

Column {
    id: section

    required property string title
    default property alias rows: card.data
    spacing: AppTheme.spacingMedium

    Text {
        objectName: "sectionTitle"
        text: section.title
        font.family: "黑体"
        font.pixelSize: 18
        font.bold: true
        color: AppTheme.textPrimary
    }

    Rectangle {
        width: section.width
        height: card.height + 2 * AppTheme.spacingSmall
        radius: AppTheme.radiusMedium
        color: AppTheme.bgCard
        Behavior on color { ColorAnimation { duration: AppTheme.animThemeTransition } }

        Column {
            id: card
            x: AppTheme.spacingXL
            y: AppTheme.spacingSmall
            width: parent.width - 2 * AppTheme.spacingXL
        }
    }
}
