// Navigation and page-event hub shared by every document.
pragma Singleton
import QtQuick

QtObject {
    property string searchKeyword: ""
    property string previousPageUrl: ""
    // goBack always returns to the home entry: nothing ever changes this.
    property int previousIndex: 0
    property string playlistDetailId: ""
    property string playlistDetailName: ""
    property string playlistDetailCover: ""
    property string playlistDetailIntro: ""

    readonly property string playlistDetailPageUrl: "qrc:/Src/ComponentPage/PlaylistDetailPage.qml"
    readonly property string playQueuePageUrl: "qrc:/Src/ComponentPage/LocalMusic.qml"
    readonly property string settingsPageUrl: "qrc:/Src/ComponentPage/SettingsPage.qml"
    readonly property string defaultSongAddedText: qsTr("已添加至播放列表")

    signal bkanAreaClicked()
    signal pushPage(string pageUrl)
    signal indexchange(int index)
    signal pushsearchsongPage(string pageUrl)
    signal searchKeywordchange()
    signal notice_error(string errormessages)
    signal notice_success(string messages)
    signal songAdded(string songname)
    // Any document asks the main window to open its login popup.
    signal loginRequested()
    // The queue buttons: the main window shows the play queue page (closing the playing page over it).
    signal playQueueRequested()

    function openPlaylistDetail(id, name, cover, intro) {
        playlistDetailId = id
        playlistDetailName = name
        playlistDetailCover = cover
        playlistDetailIntro = intro
        pushPage(playlistDetailPageUrl)
    }

    function openPlayQueue() {
        pushPage(playQueuePageUrl)
        indexchange(4)
        playQueueRequested()
    }

    // The top bar's settings button: the settings page, with no side bar entry selected.
    function openSettings() {
        pushPage(settingsPageUrl)
        indexchange(-1)
    }

    function goBack() {
        if (previousPageUrl === "")
            return
        pushPage(previousPageUrl)
        indexchange(previousIndex)
    }

    function emitSongAdded(songname) {
        songAdded(songname ? songname : defaultSongAddedText)
    }

    // "qrc:/Src/ComponentPage/HomePage.qml" -> "HomePage": the name pages carry as objectName.
    function pageName(pageUrl) {
        const path = String(pageUrl)
        const lastSegment = path.substring(path.lastIndexOf("/") + 1)
        const dot = lastSegment.indexOf(".")
        return dot < 0 ? lastSegment : lastSegment.substring(0, dot)
    }
}
