pragma ComponentBehavior: Bound
import QtQuick
import "../BasicConfig"

Column {
    id: group

    // The side bar's selected entry; a tap on an entry asks for its page.
    required property int currentIndex
    property alias entries: repeater.model

    signal entryChosen(int index, string url)

    spacing: 4

    Repeater {
        id: repeater
        delegate: SidebarEntry {
            required property var modelData
            entryIndex: modelData.index
            iconSource: modelData.icon
            label: modelData.label
            selected: group.currentIndex === modelData.index
            onClicked: group.entryChosen(modelData.index, modelData.url)
        }
    }
}
