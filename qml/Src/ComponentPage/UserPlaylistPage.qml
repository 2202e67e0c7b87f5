// The page of the user's own playlists: the playlists page by page and, after a tap on one, its songs page by page
// with a filter and the song actions. Each list shows its cache file first and then the fresh answer; a guest is
// asked to log in.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "UserPlaylistLogic.js" as Logic
import "SongMemory.js" as SongMemory
import KorvelMusic

Item {
    id: page

    objectName: "UserPlaylistPage"

    property var account: Player.userManager
    property var queue: Player.playlistmanager
    property var room: Player.websocket
    readonly property bool loggedIn: account !== null && account.isLoggedIn
    readonly property bool togetherMode: queue !== null && queue.type === 1

    property var playlists: []
    property var currentSongs: []
    property string currentListName: ""
    property string currentListId: ""
    property int currentListCount: 0
    property string viewState: "list"
    property int playlistPage: 1
    readonly property int playlistPageSize: Logic.playlistPageSize
    property bool hasMorePlaylists: true
    property bool isLoadingPlaylists: false
    property bool isLoadingMorePlaylists: false
    property int detailPage: 1
    readonly property int detailPageSize: Logic.songPageSize
    property bool hasMoreSongs: true
    property bool isLoadingDetail: false
    property bool isLoadingMoreSongs: false
    property string searchKeyword: ""
    readonly property var filteredSongs: Logic.filterSongs(currentSongs, searchKeyword)
    readonly property bool filtering: searchKeyword.trim() !== ""
    // A page of the list is on its way: one request per list at a time, and only its answer is applied.
    property bool playlistRequestPending: false
    property bool songRequestPending: false

    readonly property alias playlistView: playlistView
    readonly property alias songView: songView
    readonly property alias songList: songList
    readonly property alias filterField: filterField
    readonly property alias playAllButton: playAllButton

    // The cached copy fills an empty page at once. Lists already shown stay until the fresh first page replaces
    // them: the cache holds whichever page answered last, after scrolling the second one, not the start of the list.
    function loadPlaylists() {
        const cached = playlists.length === 0 ? Logic.playlistsOf(account.loadCachedPlaylists()) : []
        if (cached.length > 0)
            playlists = cached
        isLoadingPlaylists = playlists.length === 0
        requestPlaylists(1)
    }

    function requestPlaylists(pageNumber) {
        playlistPage = pageNumber
        playlistRequestPending = true
        account.fetchUserPlaylist(pageNumber, playlistPageSize)
    }

    // Only the answer to the page asked for last, for the user logged in: an earlier request's answer (a further
    // page asked for before the list was loaded afresh, or a second answer for the same page) is dropped.
    function playlistsReceived(userid, pageNumber, data) {
        if (!loggedIn || !playlistRequestPending || userid !== account.userid || pageNumber !== playlistPage)
            return
        const received = Logic.playlistsOf(data)
        playlistRequestPending = false
        isLoadingPlaylists = false
        isLoadingMorePlaylists = false
        playlists = playlistPage === 1 ? received : playlists.concat(received)
        hasMorePlaylists = received.length >= playlistPageSize
        playlistsCheck.start()
    }

    // Whether to load more, asked on a later turn of the event loop: once however many changes asked for it.
    Timer {
        id: playlistsCheck
        interval: 0
        onTriggered: page.loadMorePlaylistsIfNeeded()
    }
    Timer {
        id: songsCheck
        interval: 0
        onTriggered: page.loadMoreSongsIfNeeded()
    }

    // Also when the list does not fill the view: then no scrolling would ever ask for the rest.
    function loadMorePlaylistsIfNeeded() {
        if (!loggedIn || playlistRequestPending || !hasMorePlaylists || viewState !== "list")
            return
        // Rows added to the model are laid out later: measure the list as it will be.
        playlistView.forceLayout()
        if (!Logic.nearEnd(playlistView.contentY, playlistView.contentHeight, playlistView.height))
            return
        isLoadingMorePlaylists = true
        requestPlaylists(playlistPage + 1)
    }

    function openPlaylist(playlist) {
        const id = playlist.global_collection_id ? String(playlist.global_collection_id) : ""
        if (!account || id === "")
            return
        resetTimer.stop()
        currentListId = id
        currentListName = playlist.name ? playlist.name : qsTr("歌单")
        currentListCount = playlist.count ? Number(playlist.count) : 0
        detailPage = 1
        hasMoreSongs = true
        isLoadingMoreSongs = false
        // Songs of another playlist never show under this one's name.
        currentSongs = []
        const cached = Logic.songsOf(account.loadCachedPlaylistDetail(id))
        if (cached.songs.length > 0) {
            currentListCount = cached.count
            currentSongs = cached.songs
        }
        isLoadingDetail = currentSongs.length === 0
        viewState = "detail"
        requestSongs(1)
    }

    function requestSongs(pageNumber) {
        detailPage = pageNumber
        songRequestPending = true
        account.fetchPlaylistDetail(currentListId, pageNumber, detailPageSize)
    }

    // Only the page last asked for of the open playlist: an answer for a playlist the user has left is dropped.
    function songsReceived(id, pageNumber, data) {
        if (!loggedIn || id !== currentListId || pageNumber !== detailPage)
            return
        const received = Logic.songsOf(data)
        songRequestPending = false
        isLoadingDetail = false
        isLoadingMoreSongs = false
        currentListCount = received.count
        currentSongs = detailPage === 1 ? received.songs : currentSongs.concat(received.songs)
        hasMoreSongs = received.songs.length >= detailPageSize && currentSongs.length < currentListCount
        songsCheck.start()
    }

    function loadMoreSongsIfNeeded() {
        if (!loggedIn || songRequestPending || !hasMoreSongs || viewState !== "detail" || currentListId === "")
            return
        songList.forceLayout()
        if (!Logic.nearEnd(songList.contentY, songList.contentHeight, songList.height))
            return
        isLoadingMoreSongs = true
        requestSongs(detailPage + 1)
    }

    function goBackToPlaylists() {
        viewState = "list"
        searchKeyword = ""
        filterField.clear()
        resetTimer.restart()
    }

    function forgetOpenPlaylist() {
        currentSongs = []
        currentListId = ""
        detailPage = 1
        hasMoreSongs = true
        isLoadingDetail = false
        isLoadingMoreSongs = false
        songRequestPending = false
        searchKeyword = ""
    }

    // Nothing of the user who logged out stays in the page.
    function forgetEverything() {
        resetTimer.stop()
        forgetOpenPlaylist()
        filterField.clear()
        playlists = []
        currentListName = ""
        currentListCount = 0
        playlistPage = 1
        hasMorePlaylists = true
        isLoadingPlaylists = false
        isLoadingMorePlaylists = false
        playlistRequestPending = false
        viewState = "list"
    }

    function playAll() {
        if (!queue || togetherMode || isLoadingDetail || filteredSongs.length === 0)
            return
        queue.playAll(filteredSongs.map(SongMemory.catalogueSong))
    }

    function playNow(song) {
        if (queue)
            queue.addandplay(song.title, song.songhash, song.singername, song.union_cover, song.album_name, song.duration)
    }

    function addToQueue(song) {
        if (!queue)
            return
        queue.addSong(song.title, song.songhash, song.singername, song.union_cover, song.album_name, song.duration)
        BasicConfig.emitSongAdded()
    }

    function addToRoom(song) {
        if (room)
            room.addSongToTogether(song.title, song.songhash, song.singername, song.album_name, song.duration,
                                   song.union_cover)
    }

    Component.onCompleted: if (loggedIn) loadPlaylists()

    Connections {
        target: page.account
        function onLoginStatusChanged() {
            if (page.loggedIn)
                page.loadPlaylists()
            else
                page.forgetEverything()
        }
        function onUserPlaylistPageReceived(userid, pageNumber, data) {
            page.playlistsReceived(userid, pageNumber, data)
        }
        function onPlaylistPageReceived(id, pageNumber, data) { page.songsReceived(id, pageNumber, data) }
    }

    // What the lists show: rows appended page by page, so that a list keeps its place as further pages arrive.
    ListModel { id: playlistRows }
    ListModel { id: songRows }

    onPlaylistsChanged: Logic.showIn(playlistRows, playlists.map(Logic.playlistRow), "collectionId")
    onFilteredSongsChanged: Logic.showIn(songRows, filteredSongs, "songhash")

    // The songs stay while the song view slides out.
    Timer {
        id: resetTimer
        interval: 300
        onTriggered: if (page.viewState === "list") page.forgetOpenPlaylist()
    }

    component ThinScrollBar: ScrollBar {
        id: bar
        width: 10
        padding: 0
        contentItem: Rectangle {
            implicitWidth: 10
            radius: 4
            color: AppTheme.scrollbarColor
            opacity: bar.active ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: AppTheme.animFast } }
        }
        background: null
    }

    component FooterText: Text {
        anchors.centerIn: parent
        font.family: "黑体"
        font.pixelSize: 12
    }

    // Guest view.
    Column {
        objectName: "guestView"
        anchors.centerIn: parent
        spacing: 12
        visible: !page.loggedIn

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("请先登录查看歌单")
            font.family: "黑体"
            font.pixelSize: 16
            color: AppTheme.textMuted
        }

        AccentButton {
            objectName: "goLoginButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 36
            text: qsTr("去登录")
            onTapped: BasicConfig.loginRequested()
        }
    }

    // Playlist view.
    Item {
        id: playlistViewHolder
        width: parent.width
        height: parent.height
        visible: page.loggedIn && opacity > 0.01
        // While it fades out it lies above or beside the other view: taps belong to the view being shown.
        enabled: page.viewState === "list"
        opacity: page.viewState === "list" ? 1 : 0
        x: page.viewState === "list" ? 0 : -width * 0.15
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        ListView {
            id: playlistView
            objectName: "playlistView"
            anchors.fill: parent
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: playlistRows
            ScrollBar.vertical: playlistScrollBar
            onContentYChanged: playlistsCheck.start()
            onContentHeightChanged: playlistsCheck.start()
            onHeightChanged: playlistsCheck.start()

            header: Column {
                id: playlistsHeader
                // The page: the list sits in one of its views.
                readonly property UserPlaylistPage owner: ListView.view.parent.parent as UserPlaylistPage
                width: ListView.view.width
                topPadding: 20
                bottomPadding: 4
                spacing: 20

                Text {
                    x: playlistsHeader.owner.width * 0.04
                    text: qsTr("我的歌单")
                    font.family: "黑体"
                    font.pixelSize: 24
                    font.bold: true
                    color: AppTheme.textPrimary
                }
                Text {
                    objectName: "playlistsLoading"
                    width: parent.width
                    visible: playlistsHeader.owner.isLoadingPlaylists
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("加载中...")
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textMuted
                }
            }

            delegate: Rectangle {
                id: playlistRow

                // The page: the list sits in one of its views.
                readonly property UserPlaylistPage owner: ListView.view.parent.parent as UserPlaylistPage

                required property string collectionId
                required property string name
                required property int songCount
                required property string pic
                required property int index

                objectName: "playlistRow" + index
                x: owner.width * 0.04
                width: owner.width * 0.92
                height: 70
                radius: 8
                color: playlistMouse.containsMouse ? AppTheme.bgCardHover : AppTheme.transparentOf(AppTheme.bgCardHover)
                Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

                MouseArea {
                    id: playlistMouse
                    Accessible.role: Accessible.Button
                    Accessible.name: playlistRow.name
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: playlistRow.owner.openPlaylist({ global_collection_id: playlistRow.collectionId,
                                                                name: playlistRow.name, count: playlistRow.songCount })
                }

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 14

                    Rectangle {
                        width: 50
                        height: 50
                        radius: 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: AppTheme.bgCard
                        clip: true

                        Image {
                            anchors.fill: parent
                            source: playlistRow.pic
                            sourceSize.width: 100
                            sourceSize.height: 100
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            cache: true
                            visible: status === Image.Ready
                        }
                    }

                    Column {
                        width: parent.width - 136
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: playlistRow.name !== "" ? playlistRow.name : qsTr("未知歌单")
                            font.family: "黑体"
                            font.pixelSize: 14
                            color: AppTheme.textPrimary
                        }
                        Text {
                            text: qsTr("%1 首").arg(playlistRow.songCount)
                            font.family: "黑体"
                            font.pixelSize: 12
                            color: AppTheme.textMuted
                        }
                    }

                    TintedIcon {
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/image/left_line.png"
                        rotation: 180
                        color: AppTheme.textMuted
                    }
                }
            }

            footer: Item {
                id: playlistsEnd
                // The page: the list sits in one of its views.
                readonly property UserPlaylistPage owner: ListView.view.parent.parent as UserPlaylistPage
                readonly property bool shown: owner.isLoadingMorePlaylists
                                              || (!owner.hasMorePlaylists && owner.playlists.length > 0)

                width: ListView.view.width
                height: shown ? 40 : 0
                visible: shown

                FooterText {
                    objectName: "playlistsFooter"
                    text: playlistsEnd.owner.isLoadingMorePlaylists
                          ? qsTr("加载更多...") : qsTr("共 %1 个歌单").arg(playlistsEnd.owner.playlists.length)
                    color: playlistsEnd.owner.isLoadingMorePlaylists ? AppTheme.textMuted : AppTheme.textDim
                }
            }
        }

        ThinScrollBar {
            id: playlistScrollBar
            anchors.top: playlistView.top
            anchors.bottom: playlistView.bottom
            anchors.right: playlistView.right
            anchors.rightMargin: 5
        }

        Text {
            objectName: "noPlaylists"
            anchors.centerIn: parent
            visible: !page.isLoadingPlaylists && !page.playlistRequestPending && page.playlists.length === 0
            text: qsTr("暂无歌单")
            font.family: "黑体"
            font.pixelSize: 14
            color: AppTheme.textMuted
        }
    }

    // Song view.
    Item {
        id: songView
        objectName: "songView"
        width: parent.width
        height: parent.height
        visible: page.loggedIn && opacity > 0.01
        enabled: page.viewState === "detail"
        opacity: page.viewState === "detail" ? 1 : 0
        x: page.viewState === "detail" ? 0 : width * 0.15
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Item {
            id: songHeader
            width: parent.width
            height: 60

            Row {
                x: page.width * 0.04
                height: parent.height
                spacing: 12

                CircleButton {
                    objectName: "backButton"
                    width: 34
                    height: 34
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "qrc:/image/left_line.png"
                    glyphSize: 16
                    glyphColor: AppTheme.iconDefault
                    hoverColor: AppTheme.iconButtonHover
                    onTapped: page.goBackToPlaylists()
                }
                Text {
                    id: listName
                    objectName: "listName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, page.width * 0.6)
                    elide: Text.ElideRight
                    text: page.currentListName
                    font.family: "黑体"
                    font.pixelSize: 24
                    font.bold: true
                    color: AppTheme.textPrimary
                }
                Text {
                    objectName: "listCount"
                    anchors.baseline: listName.baseline
                    text: qsTr("共%1首").arg(page.currentListCount)
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textDim
                }
            }
        }

        Item {
            id: actionBar
            anchors.top: songHeader.bottom
            x: page.width * 0.04
            width: page.width * 0.92
            height: 45

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                AccentButton {
                    id: playAllButton
                    objectName: "playAllButton"
                    width: 100
                    height: 35
                    radius: 17
                    anchors.verticalCenter: parent.verticalCenter
                    // Playing all would rewrite the room's queue locally: in together mode songs go to the room one
                    // by one.
                    visible: !page.togetherMode
                    active: !page.isLoadingDetail && page.filteredSongs.length > 0
                    glyph: "qrc:/image/play.png"
                    text: qsTr("播放全部")
                    onTapped: page.playAll()
                }
                Text {
                    objectName: "songsLoading"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.isLoadingDetail
                    text: qsTr("加载中...")
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textMuted
                }
                Text {
                    objectName: "filterCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.filtering
                    text: qsTr("找到 %1 首").arg(page.filteredSongs.length)
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textMuted
                }
            }

            Rectangle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                height: 35
                radius: 17
                color: AppTheme.bgInput
                border.width: 1
                border.color: filterField.activeFocus ? AppTheme.borderFocus : AppTheme.borderDefault
                Behavior on border.color { ColorAnimation { duration: AppTheme.animFast } }

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 8

                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        source: "qrc:/image/search_line.png"
                        color: AppTheme.iconSearch
                    }
                    TextField {
                        id: filterField
                        objectName: "filterField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 14 - parent.spacing - (clearButton.visible ? 20 + parent.spacing : 0)
                        placeholderText: qsTr("搜索歌曲、歌手、专辑")
                        placeholderTextColor: AppTheme.textPlaceholder
                        color: AppTheme.textPrimary
                        selectionColor: AppTheme.accent
                        font.family: "黑体"
                        font.pixelSize: 13
                        leftPadding: 0
                        rightPadding: 0
                        background: null
                        onTextChanged: page.searchKeyword = text
                    }
                    CircleButton {
                        id: clearButton
                        objectName: "clearFilterButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        visible: page.filtering
                        glyph: "qrc:/image/delete_line.png"
                        glyphSize: 12
                        glyphColor: AppTheme.iconDefault
                        hoverColor: AppTheme.iconButtonHover
                        onTapped: {
                            filterField.clear()
                            page.searchKeyword = ""
                        }
                    }
                }
            }
        }

        ListView {
            id: songList
            objectName: "songList"
            anchors.top: actionBar.bottom
            width: parent.width
            height: parent.height - 117
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: songRows
            ScrollBar.vertical: songScrollBar
            onContentYChanged: songsCheck.start()
            onContentHeightChanged: songsCheck.start()
            onHeightChanged: songsCheck.start()

            delegate: SongRow {
                id: songRow

                // The page: the list sits in one of its views.
                readonly property UserPlaylistPage owner: ListView.view.parent.parent as UserPlaylistPage

                required property string title
                required property string songhash
                required property string singername
                required property string union_cover
                required property string album_name
                required property string duration
                required property int index
                // The action area keeps its width while the buttons are hidden, so the album and duration never move.
                readonly property real actionArea: owner.togetherMode ? 34 : 68

                objectName: "songRow" + index
                x: owner.width * 0.04
                width: owner.width * 0.92
                height: 60
                song: ({ title: title, songhash: songhash, singername: singername, union_cover: union_cover,
                         album_name: album_name, duration: duration })
                position: index
                current: songhash !== "" && owner.queue !== null && songhash === owner.queue.currentSonghash
                togetherMode: owner.togetherMode
                loved: false
                offersFavourite: false
                offersAddToQueue: true
                windowWidth: owner.width
                titleWidth: owner.width * 0.35
                actionsGap: 15
                actionGlyphSize: 14
                actionSpacing: 4
                albumX: textEnd + 15 + actionArea + 15
                albumWidth: owner.width * 0.2
                durationX: albumX + albumWidth + 15
                onPlayTapped: owner.playNow(song)
                onAddToQueueTapped: owner.addToQueue(song)
                onAddToRoomTapped: owner.addToRoom(song)
            }

            footer: Item {
                id: songsEnd
                // The page: the list sits in one of its views.
                readonly property UserPlaylistPage owner: ListView.view.parent.parent as UserPlaylistPage
                readonly property bool shown: owner.isLoadingMoreSongs
                                              || (!owner.hasMoreSongs && owner.currentSongs.length > 0)

                width: ListView.view.width
                height: shown ? 50 : 0
                visible: shown

                FooterText {
                    objectName: "songsFooter"
                    text: songsEnd.owner.isLoadingMoreSongs
                          ? qsTr("加载更多歌曲...") : qsTr("已加载全部 %1 首").arg(songsEnd.owner.currentSongs.length)
                    color: songsEnd.owner.isLoadingMoreSongs ? AppTheme.textMuted : AppTheme.textDim
                }
            }
        }

        ThinScrollBar {
            id: songScrollBar
            anchors.top: songList.top
            anchors.bottom: songList.bottom
            anchors.right: songList.right
            anchors.rightMargin: 5
        }
    }
}
