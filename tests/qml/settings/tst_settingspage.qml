import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The settings page in the main window with the player's real logic objects: each setting changes what it governs
// (the cache's removals, the address of the next request, the desktop lyric's look), damaged stored values fall back
// to their defaults, and what was set survives a restart of the logic objects.
TestCase {
    id: testCase
    name: "SettingsPage"
    when: windowShown

    readonly property int megabyte: 1024 * 1024
    property var window: null
    property var page: null

    function init() {
        // Songs play here only to be in use; other tests listen to the same sound card.
        audioControls.muted = true
        settingsTest.clearCache()
        settingsTest.forgetSetting("audioCacheLimitMB")
        lyricsConfig.resetToDefaults()
        serviceSettings.setServiceBaseUrl(settingsTest.serverUrl + "/api")
        serviceSettings.setRoomServerHost(settingsTest.serverUrl.replace("http://", "ws://"))
        openPage()
    }

    function cleanup() {
        if (playlistmanager.isPaused === false)
            playlistmanager.playstop()
        closeWindow()
    }

    function openPage() {
        BasicConfig.previousPageUrl = ""
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = createTemporaryObject(component, null)
        verify(window, "main window created")
        tryVerify(() => window.visible)
        waitForRendering(window.contentItem)
        const button = findChild(window.contentItem, "settingsButton")
        verify(button, "the top bar has a settings button")
        mouseClick(button)
        const overlay = window.contentArea.overlayLoader
        tryVerify(() => overlay.item && overlay.item.objectName === "SettingsPage" && overlay.opacity === 1)
        page = overlay.item
    }

    function closeWindow() {
        if (window) {
            window.destroy()
            window = null
            page = null
            wait(0)
        }
    }

    // The main window closed, the logic objects ended and made again as the next start makes them, the page opened.
    function restartPlayer() {
        closeWindow()
        settingsTest.restart()
        audioControls.muted = true
        openPage()
    }

    function child(parentItem, name) {
        const found = findChild(parentItem, name)
        verify(found, name + " exists")
        return found
    }

    function showAndClick(parentItem, name) {
        const item = child(parentItem, name)
        page.showItem(item)
        waitForRendering(page)
        mouseClick(item)
        return item
    }

    function enter(field, text) {
        field.text = text
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
    }

    function noteOf(section, fieldName) {
        // The note sits in the row that holds the field: its nearest SettingRow ancestor.
        let item = child(section, fieldName)
        while (item && item.note === undefined)
            item = item.parent
        return item ? item.note : ""
    }

    function test_settingsButtonOpensThePageInBothThemes() {
        compare(page.objectName, "SettingsPage")
        const titles = page.sections.map(section => section.title)
        compare(titles, ["播放", "均衡器", "缓存", "服务", "桌面歌词", "关于"])
        for (const dark of [true, false]) {
            if (AppTheme.isDark !== dark)
                AppTheme.toggleTheme()
            compare(page.color, AppTheme.bgContent)
            compare(child(page, "pageTitle").color, AppTheme.textPrimary)
        }
        // A tab scrolls to its section.
        mouseClick(child(page, "tab_关于"))
        tryVerify(() => page.flick.contentY > 0)
        verify(page.flick.atYEnd || page.flick.contentY === page.aboutSection.y)
    }

    function test_aboutNamesTheVersionsAndTheLogFolder() {
        compare(child(page.aboutSection, "versionText").text, "v" + appUpdater.currentVersion)
        compare(aboutInfo.version, appUpdater.currentVersion)
        verify(/^6\.\d+\.\d+/.test(child(page.aboutSection, "qtVersionText").text))
        verify(child(page.aboutSection, "protectionText").text.indexOf("libsodium 1.") === 0)
        verify(/^mpv 0\.\d+.*client API 2\.\d+/.test(child(page.aboutSection, "mpvVersionText").text),
               child(page.aboutSection, "mpvVersionText").text)
        compare(noteOf(page.aboutSection, "openLogFolder"), cacheSettings.directory + "/logs")
    }

    function test_loweredLimitRemovesTheLeastRecentlyPlayedAtOnce() {
        verify(settingsTest.writeCacheFile("old.mp3", megabyte, 3))
        verify(settingsTest.writeCacheFile("middle.mp3", megabyte, 2))
        verify(settingsTest.writeCacheFile("recent.mp3", megabyte, 1))
        verify(settingsTest.writeCacheFile("notes.txt", 4 * megabyte, 30))
        cacheSettings.refresh()
        const size = child(page.cacheSection, "cacheSize")
        compare(size.text, "3.00 MB")

        enter(page.cacheSection.limitField, "1")
        compare(settingsTest.cachedSongs(), ["recent.mp3"])
        verify(settingsTest.cacheFileExists("notes.txt"))
        compare(Number(settingsTest.storedSetting("audioCacheLimitMB")), 1)
        compare(size.text, "1.00 MB")
        verify(noteOf(page.cacheSection, "clearCacheButton").indexOf("已删除 2 首歌曲") === 0)
    }

    function test_limitOutsideTheDiskIsRefused_data() {
        return [
            { tag: "beyond the free space", text: String(cacheSettings.maximumLimitMB + 100000), error: "不能超过" },
            { tag: "not a number", text: "", error: "请输入" },
        ]
    }

    function test_limitOutsideTheDiskIsRefused(data) {
        verify(settingsTest.writeCacheFile("kept.mp3", megabyte, 1))
        enter(page.cacheSection.limitField, "300")
        enter(page.cacheSection.limitField, data.text)
        verify(page.cacheSection.limitError.indexOf(data.error) === 0, page.cacheSection.limitError)
        compare(Number(settingsTest.storedSetting("audioCacheLimitMB")), 300)
        compare(settingsTest.cachedSongs(), ["kept.mp3"])
    }

    function test_clearAsksThenKeepsThePlayingSongDownloadsAndOtherFiles() {
        playlistmanager.addandplay("清除测试", "clear-1", "歌手", "", "专辑", "00:20")
        tryVerify(() => !playlistmanager.isPaused && settingsTest.cachedSongs().length === 1, 20000,
                  "the song plays from its cached copy")
        const playing = settingsTest.cachedSongs()[0]
        verify(settingsTest.writeCacheFile("old.mp3", megabyte, 3))
        verify(settingsTest.writeCacheFile("arriving.mp3", megabyte, 5))
        verify(settingsTest.writeCacheFile("arriving.mp3.3.part", 1000, 0))
        const others = ["notes.txt", "Loud.MP3", "lyrics_x.json", "favourites.json"]
        for (const name of others)
            verify(settingsTest.writeCacheFile(name, 1000, 30))

        // Asked first: cancelling removes nothing.
        showAndClick(page.cacheSection, "clearCacheButton")
        const confirmation = page.cacheSection.confirmation
        tryCompare(confirmation, "opened", true)
        mouseClick(child(confirmation.contentItem, "cancelButton"))
        tryCompare(confirmation, "visible", false)
        compare(settingsTest.cachedSongs().length, 3)

        showAndClick(page.cacheSection, "clearCacheButton")
        tryCompare(confirmation, "opened", true)
        mouseClick(child(confirmation.contentItem, "confirmButton"))
        tryCompare(confirmation, "visible", false)
        compare(settingsTest.cachedSongs(), [playing, "arriving.mp3"].sort())
        for (const name of others.concat(["arriving.mp3.3.part"]))
            verify(settingsTest.cacheFileExists(name), name)
        compare(playlistmanager.isPaused, false, "the song plays on")
        verify(noteOf(page.cacheSection, "clearCacheButton").indexOf("已删除 1 首歌曲") === 0)
    }

    function test_serviceAddressReachesTheNextRequests() {
        const other = settingsTest.otherServerUrl
        const searches = settingsTest.otherRequestCount("/api/search")
        const codes = settingsTest.otherRequestCount("/api/captcha/sent")
        enter(page.serviceSection.serviceField, other + "/api/")
        compare(page.serviceSection.serviceError, "")
        compare(settingsTest.storedSetting("serviceBaseUrl"), other + "/api")
        compare(window.serviceBase, other + "/api", "the documents' own requests follow at once")
        complexsearch.fetchComplexData("晴天")
        userManager.sendCaptcha("13800000000")
        tryVerify(() => settingsTest.otherRequestCount("/api/search") === searches + 1)
        tryVerify(() => settingsTest.otherRequestCount("/api/captcha/sent") === codes + 1)

        const rooms = settingsTest.otherRequestCount("/rooms")
        enter(page.serviceSection.roomField, other.replace("http://", "ws://"))
        websocket.fetchRoomList()
        tryVerify(() => settingsTest.otherRequestCount("/rooms") === rooms + 1)
    }

    function test_unusableAddressIsRefused_data() {
        return [
            { tag: "service without scheme", field: "serviceUrlField", text: "127.0.0.1:3950/api" },
            { tag: "service ftp", field: "serviceUrlField", text: "ftp://127.0.0.1/api" },
            { tag: "room with a path", field: "roomServerField", text: "ws://127.0.0.1:3950/ws" },
            { tag: "room empty", field: "roomServerField", text: " " },
        ]
    }

    function test_unusableAddressIsRefused(data) {
        const storedService = settingsTest.storedSetting("serviceBaseUrl")
        const storedRoom = settingsTest.storedSetting("roomServerHost")
        enter(child(page.serviceSection, data.field), data.text)
        const note = noteOf(page.serviceSection, data.field)
        verify(note.indexOf("请输入") === 0, note)
        compare(settingsTest.storedSetting("serviceBaseUrl"), storedService)
        compare(settingsTest.storedSetting("roomServerHost"), storedRoom)
    }

    function test_restoreDefaultsForgetsBothAddresses() {
        showAndClick(page.serviceSection, "restoreServiceDefaults")
        compare(settingsTest.storedSetting("serviceBaseUrl"), undefined)
        compare(settingsTest.storedSetting("roomServerHost"), undefined)
        compare(page.serviceSection.serviceField.text, serviceSettings.defaultServiceBaseUrl)
        compare(page.serviceSection.roomField.text, serviceSettings.defaultRoomServerHost)
    }

    function test_checkShowsSuccessOrTheError_data() {
        return [
            { tag: "both answer", service: settingsTest.serverUrl + "/api", room: settingsTest.serverUrl,
              serviceNote: "连接成功", roomNote: "连接成功" },
            { tag: "a web page, nothing listening", service: settingsTest.serverUrl + "/web",
              room: "ws://127.0.0.1:9", serviceNote: "连接失败：回答不是 JSON", roomNote: "连接失败：" },
        ]
    }

    function test_checkShowsSuccessOrTheError(data) {
        page.serviceSection.serviceField.text = data.service
        page.serviceSection.roomField.text = data.room.replace("http://", "ws://")
        showAndClick(page.serviceSection, "checkServiceButton")
        tryVerify(() => serviceSettings.serviceCheck >= 2 && serviceSettings.roomCheck >= 2, 10000)
        const serviceNote = noteOf(page.serviceSection, "serviceUrlField")
        const roomNote = noteOf(page.serviceSection, "roomServerField")
        verify(serviceNote.indexOf(data.serviceNote) === 0, serviceNote)
        verify(roomNote.indexOf(data.roomNote) === 0, roomNote)
        // Checking saves nothing.
        compare(settingsTest.storedSetting("serviceBaseUrl"), settingsTest.serverUrl + "/api")
    }

    function test_lyricLookReachesTheDesktopLyrics() {
        const component = Qt.createComponent("qrc:/Src/ComponentPage/DesktopLyrics.qml")
        verify(component.status === Component.Ready, component.errorString())
        const lyrics = createTemporaryObject(component, null)
        lyrics.show()
        const unsung = child(lyrics.contentItem, "horizontalLyric")
        const sung = child(lyrics.contentItem, "horizontalHighlight").children[0]
        compare(sung.color, lyrics.themeSungColor, "the theme's accent (made readable) until a colour is chosen")

        showAndClick(child(page.lyricsSection, "sungColours"), "swatch_#4FC3F7")
        compare(sung.color, "#4fc3f7")
        showAndClick(child(page.lyricsSection, "unsungColours"), "swatch_#FFE066")
        compare(unsung.color, "#ffe066")
        showAndClick(page.lyricsSection, "outlineSwitch")
        compare(unsung.style, Text.Normal)
        const box = page.lyricsSection.fontBox
        const family = box.textAt(box.count - 1)
        box.activated(box.count - 1)
        compare(unsung.font.family, family)
        const slider = page.lyricsSection.sizeSlider
        page.showItem(slider)
        waitForRendering(page)
        mousePress(slider, slider.width - 2, slider.height / 2)
        mouseRelease(slider, slider.width - 2, slider.height / 2)
        tryCompare(lyricsConfig, "fontSize", 64)
        compare(lyrics.fontSize, 64)

        // Kept beside what the file held before.
        const stored = JSON.parse(settingsTest.readCacheFile("lyrics_config.json"))
        compare(stored.sungColor, "#4FC3F7")
        compare(stored.unsungColor, "#FFE066")
        compare(stored.outline, false)
        compare(stored.fontFamily, family)
        compare(stored.fontSize, 64)
        verify(stored.horizontal !== undefined && stored.isDark !== undefined)

        // Back to the theme.
        showAndClick(child(page.lyricsSection, "sungColours"), "swatch_theme")
        compare(sung.color, lyrics.themeSungColor)
    }

    function test_soundIsShapedOnThePageAndSurvivesARestart() {
        showAndClick(child(page.playbackSection, "loudnessChoice"), "choice_按单曲")
        compare(soundSettings.loudnessMode, "track")
        const preamp = page.playbackSection.preampSlider
        page.showItem(preamp)
        waitForRendering(page)
        mouseClick(preamp, preamp.width - 1, preamp.height / 2)
        compare(soundSettings.preampDb, 12)
        showAndClick(page.playbackSection, "gaplessSwitch")
        compare(soundSettings.gapless, false)
        compare(settingsTest.engineGapless(), false)
        compare(settingsTest.engineFilters(), "")
        showAndClick(child(page.equaliserSection, "presetChoice"), "choice_摇滚")
        compare(soundSettings.equaliserOn, true)
        compare(soundSettings.preset, "rock")
        verify(settingsTest.engineFilters().indexOf("@eq0:lavfi-equalizer=f=31:t=o:w=1:g=5.0") > 0,
               settingsTest.engineFilters())
        compare(child(page.equaliserSection, "equaliserSwitch").checked, true)
        // The 31 Hz band dragged to the bottom: the gains become the user's own.
        const slider = child(page.equaliserSection, "bandSlider0")
        page.showItem(slider)
        waitForRendering(page)
        mouseDrag(slider, slider.width / 2, slider.height / 2, 0, slider.height)
        compare(soundSettings.preset, "user")
        compare(soundSettings.gains[0], -12)
        compare(soundSettings.gains[9], 5, "the other bands keep the preset's gains")

        restartPlayer()
        compare(soundSettings.loudnessMode, "track")
        compare(soundSettings.preampDb, 12)
        compare(soundSettings.gapless, false)
        compare(soundSettings.preset, "user")
        compare(soundSettings.gains[0], -12)
        compare(child(child(page.equaliserSection, "presetChoice"), "choice_自定义").selected, true)
        compare(child(page.equaliserSection, "bandSlider0").value, -12)
        verify(settingsTest.engineFilters().indexOf("@eq0:lavfi-equalizer=f=31:t=o:w=1:g=-12.0") > 0,
               "the next start builds the chain from the kept gains")
        compare(settingsTest.engineGapless(), false)
        soundSettings.choosePreset("flat")
        soundSettings.equaliserOn = false
        soundSettings.gapless = true
        soundSettings.loudnessMode = "off"
    }

    function test_outputDeviceListStartsWithTheSystemDefault() {
        const box = page.playbackSection.outputBox
        compare(box.textAt(0), "系统默认")
        compare(page.playbackSection.outputChoices[0].name, "")
        // The null sink of the test run is one of the system's outputs.
        tryVerify(() => box.count > 1, 5000, "the system's outputs are listed")
        box.activated(1)
        const chosen = page.playbackSection.outputChoices[1].name
        compare(audioControls.output, chosen)
        compare(settingsTest.engineOutput(), chosen)
        compare(box.currentIndex, 1)
        box.activated(0)
        compare(audioControls.output, "")
        compare(settingsTest.engineOutput(), "")
    }

    function test_everySettingSurvivesARestart() {
        enter(page.cacheSection.limitField, "700")
        enter(page.serviceSection.serviceField, settingsTest.otherServerUrl + "/api")
        lyricsConfig.sungColor = "#69F0AE"
        lyricsConfig.unsungColor = "#1A1A2E"
        lyricsConfig.outline = false
        lyricsConfig.fontFamily = "Sans Serif"
        lyricsConfig.fontSize = 40
        lyricsConfig.saveConfig()

        restartPlayer()
        compare(page.cacheSection.limitField.text, "700")
        compare(cacheSettings.limitMB, 700)
        compare(page.serviceSection.serviceField.text, settingsTest.otherServerUrl + "/api")
        compare(lyricsConfig.sungColor, "#69F0AE")
        compare(lyricsConfig.unsungColor, "#1A1A2E")
        compare(lyricsConfig.outline, false)
        compare(lyricsConfig.fontFamily, "Sans Serif")
        compare(lyricsConfig.fontSize, 40)
        compare(child(page.lyricsSection, "outlineSwitch").checked, false)
        compare(child(child(page.lyricsSection, "sungColours"), "swatch_#69F0AE").selected, true)
    }

    function test_damagedStoredValuesFallBackToTheirDefaults_data() {
        return [
            { tag: "negative limit", key: "audioCacheLimitMB", value: "-5" },
            { tag: "limit not a number", key: "audioCacheLimitMB", value: "lots" },
            { tag: "limit past a terabyte", key: "audioCacheLimitMB", value: "99999999" },
            { tag: "service not a URL", key: "serviceBaseUrl", value: "::not a url::" },
            { tag: "service of another scheme", key: "serviceBaseUrl", value: "file:///etc/passwd" },
            { tag: "room with a path", key: "roomServerHost", value: "ws://host:1/a/b" },
        ]
    }

    function test_damagedStoredValuesFallBackToTheirDefaults(data) {
        settingsTest.storeSetting(data.key, data.value)
        restartPlayer()
        compare(page.cacheSection.limitField.text, data.key === "audioCacheLimitMB" ? "2048" : String(cacheSettings.limitMB))
        if (data.key === "serviceBaseUrl")
            compare(page.serviceSection.serviceField.text, serviceSettings.defaultServiceBaseUrl)
        if (data.key === "roomServerHost")
            compare(page.serviceSection.roomField.text, serviceSettings.defaultRoomServerHost)
    }

    function test_damagedOrOlderLyricsFile_data() {
        return [
            { tag: "older file", text: '{"fontSize":30,"isVertical":true}', sung: "", unsung: "#FFFFFF",
              family: "黑体", outline: true, fontSize: 30 },
            { tag: "damaged look", text: '{"sungColor":"nope","unsungColor":12,"fontFamily":"","outline":"yes"}',
              sung: "", unsung: "#FFFFFF", family: "黑体", outline: true, fontSize: 22 },
            { tag: "chosen look", text: '{"sungColor":"#ff0000","unsungColor":"#00ff00","fontFamily":"Serif","outline":false}',
              sung: "#FF0000", unsung: "#00FF00", family: "Serif", outline: false, fontSize: 22 },
        ]
    }

    function test_damagedOrOlderLyricsFile(data) {
        closeWindow()
        // Written once the old objects are gone: they save their file as they end.
        settingsTest.restart(data.text)
        openPage()
        compare(lyricsConfig.sungColor, data.sung)
        compare(lyricsConfig.unsungColor, data.unsung)
        compare(lyricsConfig.fontFamily, data.family)
        compare(lyricsConfig.outline, data.outline)
        compare(lyricsConfig.fontSize, data.fontSize)
        compare(child(page.lyricsSection, "outlineSwitch").checked, data.outline)
    }
}
