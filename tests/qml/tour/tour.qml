// Opens the main window as the player does and walks through its screens, saving a picture of each. Songs come from
// the music service the player is pointed at (the demo service in scripts/tour.sh).
import QtQuick
import KorvelTour
import "qrc:/Src/BasicConfig"

QtObject {
    id: tour

    readonly property string outputDir: Qt.application.arguments.length > 1 ? Qt.application.arguments[1] : "."
    // The code the demo service accepts for every number (its --sms-code).
    readonly property string smsCode: Qt.application.arguments.length > 2 ? Qt.application.arguments[2] : ""
    property var window: null
    property var steps: []
    property int shots: 0

    property Timer pause: Timer {
        onTriggered: tour.runNextStep()
    }

    function then(action, waitMs) {
        steps.push({ action: action, wait: waitMs })
    }

    function runNextStep() {
        if (steps.length === 0) {
            console.log("tour: done,", shots, "pictures in", outputDir)
            Qt.quit()
            return
        }
        const step = steps.shift()
        step.action()
        pause.interval = step.wait
        pause.start()
    }

    // The play queue with two rows chosen for 移除 and the sixth row held over the second, as a drag shows it.
    function chooseAndDragQueueRows() {
        const page = WindowCamera.find(window, "LocalMusic")
        page.selectedHashes = [2, 3].map(row => playlistmanager.playlist[row].songhash)
        page.dragFrom = 5
        const target = page.songList.itemAtIndex(1)
        page.dragTo(target.mapToItem(page.songList, 0, target.height / 2).y)
    }

    function letGoOfQueueRows() {
        const page = WindowCamera.find(window, "LocalMusic")
        page.dragFrom = -1
        page.dropRow = -1
        page.clearSelection()
    }

    function shoot(name) {
        const path = outputDir + "/" + name + ".png"
        if (WindowCamera.save(window, path))
            shots++
        else
            console.warn("tour: could not save", path)
    }

    function shootScreen(name) {
        const path = outputDir + "/" + name + ".png"
        if (WindowCamera.saveScreen(path))
            shots++
        else
            console.warn("tour: could not save", path)
    }

    // The desktop lyrics window over the lower part of the main window, raised above it as showing it again does.
    function showDesktopLyricsOverMainWindow() {
        const lyrics = desktopLyricsWindow
        lyrics.visible = false
        lyrics.visible = true
        lyrics.moveTo({ x: Math.round(window.x + (window.width - lyrics.width) / 2),
                        y: lyrics.isVertical ? window.y + 60 : window.y + 520 })
        lyrics.showControls = true
    }

    function queueTopSongs() {
        const request = new XMLHttpRequest()
        request.onreadystatechange = () => {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            let songs = []
            try {
                songs = JSON.parse(request.responseText).data || []
            } catch (error) {
                console.warn("tour: no top songs from the service:", error)
            }
            for (const song of songs.slice(0, 12)) {
                const singers = (song.authors || []).map(author => author.author_name).join(", ")
                const cover = ((song.trans_param || {}).union_cover || "").split("{size}").join("400")
                const seconds = Math.floor((song.timelength_128 || 0) / 1000)
                const duration = String(Math.floor(seconds / 60)).padStart(2, "0") + ":"
                               + String(seconds % 60).padStart(2, "0")
                playlistmanager.addSong(song.songname, song.hash, singers, cover, song.album_name, duration)
            }
            console.log("tour: queued", playlistmanager.playlistcount, "songs")
        }
        request.open("GET", serviceBaseUrl + "/top/song")
        request.send()
    }

    // The automatic update check at start finds the version the demo service announces: its dialog would cover the
    // first pictures, so it closes at once; the account steps open it by hand.
    property Connections automaticUpdate: Connections {
        target: appUpdater
        function onCheckFinished() {
            if (tour.window && tour.window.autoCheckUpdate)
                Qt.callLater(() => tour.window.updateDialog.close())
        }
    }

    function accountArea(name) {
        return WindowCamera.find(window.contentArea, name)
    }

    // The login popup, the user menu, the user's playlists and one playlist's songs, and the update dialog through
    // its states, in the theme shown; pictures numbered from `first`.
    function accountSteps(theme, first) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => {
            userManager.logout()
            window.sidebar.select(0, "qrc:/Src/ComponentPage/HomePage.qml")
            window.sidebar.select(3, "qrc:/Src/ComponentPage/UserPlaylistPage.qml")
        }, 1000)
        then(() => shoot(name(0, "user-playlists-guest")), 300)
        then(() => BasicConfig.loginRequested(), 600)
        then(() => { window.loginPopup.phoneField.text = "13800138000"; window.loginPopup.requestCode() }, 800)
        then(() => shoot(name(1, "login-popup")), 300)
        then(() => { window.loginPopup.switchMode(true); window.loginPopup.usernameField.text = "demo" }, 500)
        then(() => shoot(name(7, "login-popup-password")), 300)
        // Logging in without the password: the account's own error.
        then(() => window.loginPopup.login(), 500)
        then(() => shoot(name(8, "login-popup-password-error")), 300)
        then(() => window.loginPopup.switchMode(false), 300)
        then(() => { window.loginPopup.codeField.text = tour.smsCode; window.loginPopup.login() }, 2000)
        then(() => shoot(name(2, "user-playlists")), 300)
        then(() => accountArea("avatarButton").tapped(), 1500)
        then(() => shoot(name(3, "user-menu")), 300)
        then(() => {
            accountArea("userMenu").close()
            const page = window.contentArea.overlayLoader.item
            page.openPlaylist(page.playlists[0])
        }, 2000)
        then(() => shoot(name(4, "user-playlist-songs")), 300)
        then(() => { window.autoCheckUpdate = false; appUpdater.checkForUpdate() }, 1200)
        then(() => shoot(name(5, "update-dialog")), 300)
        then(() => window.updateDialog.primaryButton.tapped(), 2500)
        then(() => shoot(name(6, "update-downloaded")), 300)
        then(() => window.updateDialog.dismiss(), 500)
    }

    function loveQueueSongs(positions) {
        for (const position of positions) {
            const song = playlistmanager.playlist[position]
            if (song)
                playlistmanager.favourites.toggle(song.title, song.songhash, song.singername, song.union_cover,
                                                  song.album_name, song.duration)
        }
    }

    // The home page and the playing page at 1440 × 900, then maximised on the 1920 × 1080 screen, then back to the
    // smallest size; pictures numbered from `first`.
    function sizeSteps(theme, first) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => {
            window.lyricsOpened = false
            window.sidebar.select(0, "qrc:/Src/ComponentPage/HomePage.qml")
            window.width = 1440
            window.height = 900
        }, 1500)
        then(() => shoot(name(0, "home-1440x900")), 300)
        then(() => window.maximise(), 1500)
        then(() => shootScreen(name(1, "home-maximised-1920x1080")), 300)
        then(() => BasicConfig.openPlaylistDetail(recommendation.topPlaylistsQml[0].global_collection_id,
                                                  recommendation.topPlaylistsQml[0].specialname,
                                                  recommendation.topPlaylistsQml[0].imgurl,
                                                  recommendation.topPlaylistsQml[0].intro), 1500)
        then(() => shootScreen(name(2, "playlist-maximised-1920x1080")), 300)
        then(() => { window.lyricsOpened = true }, 2500)
        then(() => shootScreen(name(3, "playing-page-maximised-1920x1080")), 300)
        then(() => { window.lyricsOpened = false; window.restore() }, 1500)
        then(() => shoot(name(4, "restored-1440x900")), 300)
        then(() => {
            window.sidebar.select(0, "qrc:/Src/ComponentPage/HomePage.qml")
            window.width = 1057
            window.height = 752
        }, 1200)
        then(() => shoot(name(5, "home-1057x752")), 300)
    }

    // The favourites page and the history page in the theme shown; pictures numbered from `first`.
    function memorySteps(theme, first) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => window.sidebar.select(2, "qrc:/Src/ComponentPage/MyfavoriteMusic.qml"), 1000)
        then(() => shoot(name(0, "favourites")), 300)
        then(() => window.sidebar.select(5, "qrc:/Src/ComponentPage/RecentlyPlayed.qml"), 1000)
        then(() => shoot(name(1, "history")), 300)
    }

    // The listen-together pages with a friend (a second room client): the join page, the room list with the friend's
    // room, and the room with both members, its songs and a chat. Runs after accountSteps, logged in.
    function roomSteps(theme, first) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        const room = "周末一起听"
        then(() => {
            window.lyricsOpened = false
            window.sidebar.select(1, "qrc:/Src/ComponentPage/musictogether.qml")
        }, 1500)
        then(() => shoot(name(0, "room-join")), 300)
        then(() => TourFriend.setUrl(room, "小林"), 800)
        then(() => {
            for (const song of recommendation.topSongsQml.slice(0, 4))
                TourFriend.addSongToTogether(song.songname, song.songhash, song.singername, song.album_name,
                                             song.duration, song.union_cover.split("{size}").join("400"))
        }, 1500)
        then(() => websocket.fetchRoomList(), 1000)
        then(() => shoot(name(1, "room-list")), 300)
        then(() => websocket.setUrl(room, userManager.userid), 3000)
        then(() => TourFriend.sendChatMessage("这首的副歌太好听了，一起听！"), 600)
        then(() => websocket.sendChatMessage("来了来了，这就进来"), 600)
        then(() => TourFriend.sendChatMessage("下一首我来选 <b>不是粗体</b>"), 1500)
        then(() => shoot(name(2, "room")), 300)
        // A song of the room's list under the pointer: its buttons. Before the notice below, a modal card that keeps the
        // pointer from the page while it shows.
        then(() => {
            const row = WindowCamera.find(window, "roomSongList").itemAtIndex(1)
            WindowCamera.pointAt(window, row, row.width / 2, row.height / 2)
        }, 600)
        then(() => shoot(name(4, "room-row-hovered")), 300)
        then(() => WindowCamera.pointAt(window, null, 0, 0), 300)
        // Adding a song to the room: the notice once the room has taken it.
        then(() => {
            const song = recommendation.topSongsQml[5]
            websocket.addSongToTogether(song.songname, song.songhash, song.singername, song.album_name,
                                        song.duration, song.union_cover.split("{size}").join("400"))
        }, 400)
        then(() => shoot(name(3, "room-added-notice")), 300)
        then(() => { websocket.disconnectFromServer(); TourFriend.disconnectFromServer() }, 1000)
    }

    // The settings page in the theme that is on: its top, the question before clearing the cache, the desktop lyric's
    // look and the end of the page.
    function settingsSteps(theme, first) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        const page = () => window.contentArea.overlayLoader.item
        then(() => { window.lyricsOpened = false; BasicConfig.openSettings() }, 1000)
        then(() => shoot(name(0, "settings")), 300)
        then(() => page().cacheSection.clearButton.tapped(), 600)
        then(() => shoot(name(1, "settings-clear-cache")), 300)
        then(() => { page().cacheSection.confirmation.close(); page().showSection(page().lyricsSection) }, 600)
        then(() => shoot(name(2, "settings-lyrics")), 300)
        then(() => page().showSection(page().aboutSection), 600)
        then(() => shoot(name(3, "settings-about")), 300)
        then(() => { soundSettings.choosePreset("rock"); soundSettings.setBand(2, -4.5)
                     page().showSection(page().equaliserSection) }, 600)
        then(() => shoot(name(4, "settings-equaliser")), 300)
        then(() => { page().showSection(page().cacheSection) }, 600)
        then(() => shoot(name(5, "settings-cache-service")), 300)
        then(() => { soundSettings.equaliserOn = false; page().flick.contentY = 0 }, 300)
    }

    // Home, a playlist, the search drop-down (suggestions, then history and hot list) and the results, in the theme
    // that is on; the pictures carry the theme's name.
    function catalogueSteps(first, theme) {
        const search = () => WindowCamera.find(window.contentArea, "searchBox")
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => { window.lyricsOpened = false; window.sidebar.select(0, "qrc:/Src/ComponentPage/HomePage.qml") }, 1200)
        then(() => shoot(name(0, "home")), 300)
        then(() => {
            const playlist = recommendation.topPlaylistsQml[0]
            BasicConfig.openPlaylistDetail(playlist.global_collection_id, playlist.specialname, playlist.imgurl,
                                           playlist.intro)
        }, 1500)
        then(() => shoot(name(1, "playlist-detail")), 300)
        then(() => { search().field.text = "夜"; search().openDropDown() }, 1200)
        then(() => shoot(name(2, "search-suggestions")), 300)
        then(() => search().searchTypedText(), 1500)
        then(() => shoot(name(3, "search-results")), 300)
        then(() => { search().remember("晴天"); search().field.text = ""; search().openDropDown() }, 800)
        then(() => shoot(name(4, "search-history")), 300)
        then(() => {
            search().closeDropDown()
            BasicConfig.pushPage("qrc:/Src/ComponentPage/HomePage.qml")
            const home = window.contentArea.homeLoader.item
            home.scroller.contentY = home.scroller.contentHeight - home.scroller.height
        }, 1000)
        then(() => shoot(name(5, "home-hot-songs")), 300)
        then(() => { window.contentArea.homeLoader.item.scroller.contentY = 0 }, 300)
    }

    // A song the service has no lyric for: the first queued song once more under a hash the service does not know.
    // Its audio is the cached copy of that song (the cache goes by title and singer), its lyric search finds nothing.
    function noLyricSteps(first, theme) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => {
            const song = playlistmanager.playlist[1]
            playlistmanager.addandplay(song.title, "0123456789abcdef0123456789abcdef", song.singername,
                                       song.union_cover, song.album_name, song.duration)
        }, 2500)
        then(() => shoot(name(0, "no-lyric-bar")), 300)
        then(() => { window.lyricsOpened = true }, 2500)
        then(() => shoot(name(1, "no-lyric-playing-page")), 300)
        then(() => {
            window.lyricsOpened = false
            playlistmanager.playstop()
            playlistmanager.removeSong(playlistmanager.currentIndex)
        }, 800)
    }

    // The sleep timer running: its countdown under the player bar's glyph with its menu open, then on the playing
    // page beside its glyph, with the page's menu open.
    function sleepTimerSteps(first, theme) {
        const name = (n, what) => String(first + n).padStart(2, "0") + "-" + what + "-" + theme
        then(() => playlistmanager.sleepTimer.start(30), 1300)
        // Opened as its glyph opens it: the menu is made then.
        then(() => WindowCamera.find(window, "sleepTimerButton").tapped(), 600)
        then(() => shoot(name(0, "sleep-timer-bar")), 300)
        then(() => { WindowCamera.find(window, "sleepTimerMenu").close(); window.lyricsOpened = true }, 2500)
        then(() => WindowCamera.find(window, "pageSleepTimerMenu").open(), 600)
        then(() => shoot(name(1, "sleep-timer-playing-page")), 300)
        then(() => { WindowCamera.find(window, "pageSleepTimerMenu").close(); playlistmanager.sleepTimer.startUntilSongEnd() },
             1300)
        then(() => shoot(name(2, "sleep-timer-song-end-playing-page")), 300)
        then(() => { playlistmanager.sleepTimer.cancel(); window.lyricsOpened = false }, 800)
    }

    Component.onCompleted: {
        const component = Qt.createComponent("qrc:/main.qml")
        if (component.status !== Component.Ready) {
            console.warn("tour:", component.errorString())
            Qt.exit(1)
            return
        }
        // The walk starts in the dark theme, whatever the settings of a first run say.
        if (!AppTheme.isDark)
            AppTheme.toggleTheme()
        window = component.createObject(null)
        // Keep the window where the screen shows it whole.
        window.x = 0
        window.y = 0

        // Each step acts, then waits the given time before the next one.
        then(() => {}, 2500)
        then(() => shoot("01-main-dark"), 300)
        then(() => queueTopSongs(), 1500)
        then(() => window.sidebar.select(4, "qrc:/Src/ComponentPage/LocalMusic.qml"), 800)
        then(() => shoot("02-queue-dark"), 300)
        then(() => playlistmanager.playSongbyindex(1), 6000)
        then(() => shoot("03-queue-playing-dark"), 300)
        then(() => chooseAndDragQueueRows(), 400)
        then(() => shoot("03a-queue-chosen-dragging-dark"), 300)
        then(() => letGoOfQueueRows(), 300)
        sleepTimerSteps(140, "dark")
        sizeSteps("dark", 90)
        then(() => { window.lyricsOpened = true }, 2500)
        then(() => shoot("04-playing-page-dark"), 1500)
        then(() => shoot("05-playing-page-dark-later"), 300)
        then(() => { WindowCamera.find(window, "volumePopup").open(); audioControls.cycleRate(); audioControls.cycleRate() },
             600)
        then(() => shoot("05a-playing-page-volume-speed"), 300)
        then(() => { WindowCamera.find(window, "volumePopup").close(); audioControls.setRate(1.0) }, 300)
        then(() => { window.lyricsOpened = false; loveQueueSongs([1, 4, 6]) }, 800)
        memorySteps("dark", 80)
        then(() => window.sidebar.select(4, "qrc:/Src/ComponentPage/LocalMusic.qml"), 800)
        then(() => BasicConfig.emitSongAdded(qsTranslate("SongActions", "正在播放: %1").arg(playlistmanager.currentTitle)), 350)
        then(() => shoot("06-song-toast"), 1500)
        then(() => window.notices().showError(qsTranslate("Add_room_window", "请输入房间号")), 500)
        then(() => shoot("07-notice-toast-error"), 300)
        then(() => window.notices().showLoading(qsTranslate("main", "正在连接websocket服务器....")), 500)
        then(() => shoot("08-notice-toast-loading"), 300)
        then(() => { window.noticeToast.close(); AppTheme.toggleTheme() }, 800)
        then(() => shoot("09-queue-light"), 300)
        then(() => chooseAndDragQueueRows(), 400)
        then(() => shoot("09a-queue-chosen-dragging-light"), 300)
        then(() => letGoOfQueueRows(), 300)
        then(() => window.sidebar.select(0, "qrc:/Src/ComponentPage/HomePage.qml"), 800)
        then(() => shoot("10-main-light"), 300)
        sleepTimerSteps(143, "light")
        then(() => { window.lyricsOpened = true }, 2500)
        then(() => WindowCamera.find(window, "lyricOffsetControls").shift(1), 300)
        then(() => shoot("11-playing-page-light"), 300)
        then(() => playlistmanager.shiftLyric(-1), 100)
        then(() => { window.lyricsOpened = false }, 800)
        then(() => showDesktopLyricsOverMainWindow(), 1200)
        then(() => shootScreen("12-desktop-lyrics-horizontal"), 300)
        then(() => desktopLyricsWindow.toggleLock(), 300)
        then(() => shootScreen("13-desktop-lyrics-lock-notice"), 1800)
        then(() => { desktopLyricsWindow.showControls = true }, 300)
        then(() => shootScreen("14-desktop-lyrics-horizontal-locked"), 300)
        then(() => { desktopLyricsWindow.unlock(); desktopLyricsWindow.switchLayout() }, 1000)
        then(() => showDesktopLyricsOverMainWindow(), 1200)
        then(() => shootScreen("15-desktop-lyrics-vertical"), 300)
        then(() => desktopLyricsWindow.toggleLock(), 1800)
        then(() => { desktopLyricsWindow.showControls = true }, 300)
        then(() => shootScreen("16-desktop-lyrics-vertical-locked"), 300)
        then(() => { desktopLyricsWindow.unlock(); desktopLyricsWindow.switchLayout() }, 1800)
        // Back in the horizontal layout, where the switch put it, with the main window's player bar clear.
        then(() => { desktopLyricsWindow.showControls = true }, 300)
        then(() => shootScreen("17-desktop-lyrics-after-switch-back"), 300)
        then(() => { desktopLyricsWindow.visible = false }, 300)
        memorySteps("light", 82)
        settingsSteps("light", 110)
        sizeSteps("light", 84)
        catalogueSteps(20, "light")
        then(() => { window.lyricsOpened = false; playlistmanager.playstop() }, 800)
        accountSteps("light", 40)
        roomSteps("light", 60)
        then(() => AppTheme.toggleTheme(), 800)
        catalogueSteps(30, "dark")
        accountSteps("dark", 50)
        roomSteps("dark", 70)
        settingsSteps("dark", 120)
        noLyricSteps(130, "dark")
        runNextStep()
    }
}
