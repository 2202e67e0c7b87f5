// The search results page: the keyword with the hit count, four tabs and the swiping pages behind them; the first
// page runs the search and lists the songs.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import KorvelMusic

Item {
    id: page

    objectName: "SearchresultPage"
    anchors.fill: parent

    property var search: Player.complexsearch
    readonly property string keyword: BasicConfig.searchKeyword
    readonly property var tabNames: [qsTr("综合"), qsTr("单曲"), qsTr("专辑"), qsTr("歌词")]
    readonly property alias currentTab: pages.currentIndex
    readonly property alias pages: pages
    readonly property alias complexPage: complexPage

    Row {
        id: heading
        x: page.width * 0.03
        y: 20
        spacing: 10

        Text {
            id: keywordLabel
            objectName: "keywordLabel"
            // A very long keyword must leave room for the count.
            width: Math.min(implicitWidth, page.width * 0.55)
            text: page.keyword
            font.family: "黑体"
            font.pixelSize: 23
            font.bold: true
            color: AppTheme.textPrimary
            elide: Text.ElideRight
        }
        Text {
            objectName: "hitCount"
            anchors.baseline: keywordLabel.baseline
            text: qsTr("的相关搜索如下，找到%1首单曲").arg(page.search ? page.search.total : 0)
            font.family: "黑体"
            font.pixelSize: 14
            font.bold: true
            color: AppTheme.textSearchKeyword
        }
    }

    Row {
        id: tabs
        anchors.left: heading.left
        anchors.top: heading.bottom
        anchors.topMargin: 25
        spacing: 10

        Repeater {
            model: page.tabNames
            delegate: Item {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: pages.currentIndex === index
                objectName: "tab" + index
                // Wide enough for a translated name.
                width: Math.max(50, tabLabel.implicitWidth + 10)
                height: 20

                Text {
                    id: tabLabel
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tab.modelData
                    font.family: "黑体"
                    font.pixelSize: 18
                    color: tab.selected ? AppTheme.textPrimary : AppTheme.textSecondary
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: tabLabel.bottom
                    anchors.topMargin: 5
                    width: 40
                    height: 2
                    color: AppTheme.accent
                    visible: tab.selected
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pages.currentIndex = tab.index
                    Accessible.role: Accessible.PageTab
                    Accessible.name: tabLabel.text
                }
            }
        }
    }

    SwipeView {
        id: pages
        anchors.top: tabs.bottom
        anchors.topMargin: 15
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        ComplexPage {
            id: complexPage
        }
        Danqv {}
        AlbumPage {}
        LyricPage {}
    }
}
