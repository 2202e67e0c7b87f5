import QtQuick
import "../BasicConfig"

Column {
    property alias entries: repeater.model
    width: sidebar.width
    spacing: 4

    Repeater {
        id: repeater
        delegate: SidebarEntry {
            required property var modelData
            entryIndex: modelData.index
            iconSource: modelData.icon
            label: modelData.label
            selected: sidebar.currentIndex === modelData.index
            onClicked: sidebar.select(modelData.index, modelData.url)
        }
    }
}
