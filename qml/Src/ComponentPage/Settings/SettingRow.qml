// A row of a settings card: the label with an optional note under it on the left, the controls on the right.
import QtQuick
import "../../BasicConfig"

Item {
    id: row

    required property string label
    property string note: ""
    property color noteColor: AppTheme.textMuted
    default property alias controls: controlRow.data
    property bool divided: true

    width: parent ? parent.width : 0
    implicitHeight: Math.max(56, labels.height + 20, controlRow.height + 20)

    Column {
        id: labels
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        // From the texts' own widths: the label takes the column's width, so the column cannot take the label's.
        width: Math.min(Math.max(labelText.implicitWidth, noteText.visible ? noteText.implicitWidth : 0),
                        row.width - controlRow.width - AppTheme.spacingLarge)
        spacing: 4

        Text {
            id: labelText
            width: parent.width
            text: row.label
            elide: Text.ElideRight
            font.family: "黑体"
            font.pixelSize: 14
            color: AppTheme.textPrimary
        }

        Text {
            id: noteText
            objectName: "rowNote"
            width: Math.max(0, row.width - controlRow.width - AppTheme.spacingLarge)
            visible: text !== ""
            text: row.note
            wrapMode: Text.Wrap
            font.family: "黑体"
            font.pixelSize: 12
            color: row.noteColor
        }
    }

    Row {
        id: controlRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.spacingMedium
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: row.divided
        color: AppTheme.borderSubtle
    }
}
