// The combined results tab: runs the search for BasicConfig's keyword and lists the songs with their actions; a
// skeleton covers the tab while the answer is awaited.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../BasicConfig/SongText.js" as SongText
import KorvelMusic

Item {
    id: tab

    property var search: Player.complexsearch
    property bool loading: false
    readonly property alias actions: actions
    readonly property alias resultList: resultList

    function runSearch() {
        // The service is never asked for a blank keyword, and no answer would ever end the wait.
        if (!search || BasicConfig.searchKeyword.trim() === "")
            return
        loading = true
        search.fetchComplexData(BasicConfig.searchKeyword)
    }

    Connections {
        target: BasicConfig
        function onSearchKeywordchange() { tab.runSearch() }
    }

    Connections {
        target: tab.search
        function onLoadFinished() { tab.loading = false }
    }

    SongActions {
        id: actions
    }

    ListView {
        id: resultList
        x: tab.Window.width * 0.025
        width: parent.width - x
        height: parent.height
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: tab.search ? tab.search.items : []
        // Rows scrolled out are reused for the rows scrolled in instead of being made anew.
        reuseItems: true
        ScrollBar.vertical: PageScrollBar {}

        delegate: SongRow {
            required property var modelData
            required property int index

            objectName: "resultRow" + index
            width: resultList.width
            song: SongText.songRecord(modelData)
            position: index
            current: false
            windowWidth: tab.Window.width
            togetherMode: tab.actions.togetherMode
            loved: tab.actions.lovedHashes.indexOf(modelData.songhash) >= 0
            fadesIn: true
            numberWidth: 0
            coverSize: 45
            coverMipmap: true
            actionsX: windowWidth * 0.28
            actionButtonSize: 32
            playHoverColor: AppTheme.iconDefault
            queueHoverColor: AppTheme.iconDefault
            offersAddToQueue: true
            offersAddToRoom: tab.actions.roomConnected || tab.actions.togetherMode
            albumHoverX: windowWidth * 0.48
            albumColor: AppTheme.textMuted
            onPlayTapped: tab.actions.playNow(modelData)
            onAddToQueueTapped: tab.actions.addToQueue(modelData)
            onAddToRoomTapped: tab.actions.addToRoom(modelData)
            onLoveTapped: tab.actions.toggleLove(modelData)
        }
    }

    Text {
        objectName: "noResultsNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        visible: !tab.loading && resultList.count === 0
        text: qsTr("没有找到相关单曲")
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.textMuted
    }

    SearchSkeleton {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: tab.loading
    }
}
