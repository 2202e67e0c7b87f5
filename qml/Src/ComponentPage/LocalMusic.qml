// The play queue page: the normal queue with the current song marked; plays a row, loves it, or adds it to the room
// in together mode. The filter box narrows the rows to the songs whose title, singer or album holds its text.
// Rows are chosen as in a file manager (a click, Ctrl for one more, Shift for a run) and "移除" or Delete takes the
// chosen ones out of the queue; a row dragged up or down moves its song there. Both are saved at once.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "SongMemory.js" as SongMemory
import KorvelMusic

Rectangle {
    id: page

    objectName: "LocalMusic"
    color: "transparent"

    property var queue: Player.playlistmanager
    property var room: Player.websocket
    readonly property var favourites: queue && queue.favourites ? queue.favourites : null
    readonly property bool togetherMode: queue !== null && queue.type === 1
    // In together mode no row is current: the list shows the normal queue, the index belongs to the together one.
    readonly property int currentRow: queue !== null && !togetherMode ? queue.currentIndex : -1
    readonly property real windowWidth: Window.width
    readonly property alias songList: songList
    readonly property alias header: header

    // The chosen rows by song hash (one row per hash in the queue), and the row a Shift click runs from.
    property var selectedHashes: []
    property int selectionAnchor: -1
    // Moving rows by dragging needs the whole queue in view: with a filter the rows in between are not shown.
    readonly property bool canReorder: header.filterText === ""
    // The row being dragged and the row it would land on (rows of the list), -1 while nothing is dragged.
    property int dragFrom: -1
    property int dropRow: -1
    // Where the pointer is while dragging, in the list's own coordinates.
    property real dragY: 0

    function isSelected(songhash) {
        return selectedHashes.indexOf(songhash) >= 0
    }

    // A click on the row at `listRow` with these keyboard modifiers.
    function choose(listRow, modifiers) {
        const rows = songList.model
        const songhash = rows[listRow].song.songhash
        if ((modifiers & Qt.ShiftModifier) && selectionAnchor >= 0 && selectionAnchor < rows.length) {
            const run = []
            for (let i = Math.min(selectionAnchor, listRow); i <= Math.max(selectionAnchor, listRow); ++i)
                run.push(rows[i].song.songhash)
            selectedHashes = (modifiers & Qt.ControlModifier)
                ? selectedHashes.concat(run.filter(hash => !isSelected(hash))) : run
            return
        }
        if (modifiers & Qt.ControlModifier)
            selectedHashes = isSelected(songhash) ? selectedHashes.filter(hash => hash !== songhash)
                                                  : selectedHashes.concat([songhash])
        else
            selectedHashes = [songhash]
        selectionAnchor = listRow
    }

    function clearSelection() {
        selectedHashes = []
        selectionAnchor = -1
    }

    function removeSelected() {
        if (!queue || selectedHashes.length === 0)
            return
        const positions = songList.model.filter(row => isSelected(row.song.songhash)).map(row => row.position)
        clearSelection()
        queue.removeSongs(positions)
    }

    // The row of the list under a place in the list's coordinates; above the first row the first, below the last
    // the last.
    function rowAt(y) {
        const row = songList.indexAt(20, y + songList.contentY)
        if (row >= 0)
            return row
        return y + songList.contentY < songList.originY + 10 ? 0 : songList.count - 1
    }

    function dragTo(y) {
        dragY = y
        dropRow = rowAt(y)
    }

    function endDrag() {
        const from = dragFrom
        const to = dropRow
        dragFrom = -1
        dropRow = -1
        if (queue && from >= 0 && to >= 0 && from !== to) {
            clearSelection()
            queue.moveSong(songList.model[from].position, songList.model[to].position)
        }
    }

    SongListHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("播放列表")
        count: page.queue ? page.queue.playlistcount : 0
        windowWidth: page.windowWidth
        filterPlaceholder: qsTr("搜索播放列表")
        // Rows hidden by the filter are not chosen any more.
        onFilterTextChanged: page.clearSelection()

        GlyphButton {
            objectName: "refreshButton"
            width: 34
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            glyph: "qrc:/image/shuaxin.png"
            glyphSize: 18
        }
        AccentButton {
            objectName: "removeButton"
            visible: page.selectedHashes.length > 0
            width: 90
            height: 34
            radius: height / 2
            anchors.verticalCenter: parent.verticalCenter
            idleColor: AppTheme.transparentOf(AppTheme.bgNavHover)
            hoverColor: AppTheme.bgNavHover
            border.width: 1
            border.color: AppTheme.borderDefault
            textColor: AppTheme.textPrimary
            font.family: "黑体"
            font.pixelSize: 13
            text: qsTr("移除")
            onTapped: page.removeSelected()
        }
    }

    ListView {
        id: songList
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: SongMemory.filtered(page.queue ? page.queue.playlist : [], header.filterText)
        ScrollBar.vertical: ScrollBar {}
        // A change of the queue from elsewhere ends a drag: its rows are not those any more.
        onModelChanged: {
            page.dragFrom = -1
            page.dropRow = -1
        }

        Keys.onDeletePressed: page.removeSelected()
        Keys.onEscapePressed: (event) => {
            event.accepted = page.selectedHashes.length > 0
            page.clearSelection()
        }

        delegate: SongRow {
            id: queueRow
            required property var modelData
            required property int index

            objectName: "queueRow" + modelData.position
            width: songList.width
            song: modelData.song
            position: modelData.position
            current: position === page.currentRow
            togetherMode: page.togetherMode
            loved: page.favourites ? SongMemory.isLoved(page.favourites.hashes, song.songhash) : false
            selected: page.isSelected(song.songhash)
            windowWidth: page.windowWidth
            opacity: page.dragFrom === index ? 0.5 : 1
            onPlayTapped: page.queue.playSongbyindex(position)
            onLoveTapped: SongMemory.toggleLove(page.favourites, song)
            onAddToRoomTapped: {
                if (page.room)
                    page.room.addSongToTogether(song.title, song.songhash, song.singername, song.album_name,
                                                song.duration, song.union_cover)
            }

            // Below the row's buttons: a press on a button is the button's.
            MouseArea {
                objectName: "rowPointer"
                z: -1
                anchors.fill: parent
                // The list does not take a drag for scrolling: it moves the row.
                preventStealing: true
                property real pressY: 0
                property bool dragged: false

                onPressed: (mouse) => {
                    pressY = mouse.y
                    dragged = false
                    songList.forceActiveFocus()
                }
                onPositionChanged: (mouse) => {
                    const listY = mapToItem(songList, mouse.x, mouse.y).y
                    if (!dragged && page.canReorder && Math.abs(mouse.y - pressY) >= Qt.styleHints.startDragDistance) {
                        dragged = true
                        page.dragFrom = queueRow.index
                    }
                    if (dragged)
                        page.dragTo(listY)
                }
                onReleased: {
                    if (dragged)
                        page.endDrag()
                }
                onCanceled: {
                    dragged = false
                    page.dragFrom = -1
                    page.dropRow = -1
                }
                onClicked: (mouse) => {
                    if (!dragged)
                        page.choose(queueRow.index, mouse.modifiers)
                }
                onDoubleClicked: {
                    if (!page.togetherMode)
                        page.queue.playSongbyindex(queueRow.position)
                }
            }
        }

        // Where the dragged song would land: above the row under the pointer when moving up, below it when moving
        // down. A child of the list's content, so in its coordinates; kept inside the part of the list in view, so that
        // the line above the first row and below the last one shows too.
        Rectangle {
            objectName: "dropMarker"
            readonly property Item target: page.dropRow >= 0 ? songList.itemAtIndex(page.dropRow) : null
            visible: target !== null && page.dropRow !== page.dragFrom
            z: 2
            x: 10
            width: songList.width - 20
            height: 2
            radius: 1
            color: AppTheme.accent
            readonly property real edge: target === null ? 0
                : page.dropRow > page.dragFrom ? target.y + target.height + songList.spacing / 2
                                               : target.y - songList.spacing / 2
            y: Math.max(songList.contentY, Math.min(songList.contentY + songList.height - height, edge - 1))
        }

        // Near the top or the bottom edge a drag scrolls the list on.
        Timer {
            interval: 16
            repeat: true
            running: page.dragFrom >= 0 && (page.dragY < 30 || page.dragY > songList.height - 30)
            onTriggered: {
                const step = page.dragY < 30 ? -8 : 8
                const lowest = songList.originY
                const highest = Math.max(lowest, songList.originY + songList.contentHeight - songList.height)
                songList.contentY = Math.max(lowest, Math.min(highest, songList.contentY + step))
                page.dragTo(page.dragY)
            }
        }
    }
}
