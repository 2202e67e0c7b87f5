// The desktop lyrics window: the current lyric line with its sweep, floating over the desktop in a horizontal or a
// vertical layout, with zoom, layout, play/pause and lock controls that appear on hover. Its placement and look are
// kept in lyricsConfig.
import QtQuick
import QtQuick.Window
import "../BasicConfig"
import "../Bottompage/PlayerLogic.js" as PlayerLogic
import "DesktopLyricsLogic.js" as Logic
import "../BasicConfig/Contrast.js" as Contrast
import KorvelMusic

Window {
    id: desktopLyrics

    objectName: "desktopLyrics"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool | Qt.WindowDoesNotAcceptFocus
    // Without a compositing manager transparent pixels show black: a dark background then looks deliberate.
    color: composited ? "transparent" : opaqueBackground
    // The window's size and place are asked of the window system in one request (applyGeometry), never by binding
    // width and height: a window manager answers each request late, and a change handler that moved the window from
    // a size reported for an earlier request would ask for that stale size again.
    // The objects the window follows; the start-up publishes them, tests hand in their own.
    property var settings: Player.lyricsConfig
    property var player: Player.playlistmanager
    // Set by the start-up from the window system.
    property bool composited: true

    property bool isVertical: settings ? settings.isVertical : false
    property bool locked: settings ? settings.locked : false
    property real scale: settings ? settings.scale : 1.0
    property int fontSize: settings ? settings.fontSize : 22
    property color textColor: settings && settings.unsungColor ? settings.unsungColor : "white"
    // The sung part: the chosen colour, or the theme's accent; its glow is the same colour, faint.
    // Without a colour of the user's, the sweep takes the accent's hue, light enough for 3:1 on the backdrop over a
    // white window (its lightest case).
    readonly property color themeSungColor: Contrast.readableOn(AppTheme.accent, Qt.rgba(0.3, 0.3, 0.3, 1), 3)
    readonly property color sungColor: settings && settings.sungColor ? settings.sungColor : themeSungColor
    readonly property color sungGlow: settings && settings.sungColor ? Qt.rgba(sungColor.r, sungColor.g, sungColor.b,
                                                                                0.25)
                                                                      : AppTheme.accentGlow
    readonly property string lyricFont: settings && settings.fontFamily ? settings.fontFamily : "黑体"
    readonly property int lyricStyle: !settings || settings.outline ? Text.Outline : Text.Normal
    property bool showControls: false
    property color btnBgNormal: "#CC333333"
    property color btnBgHover: "#EE555555"
    property color btnBgActive: Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, 0.8)
    readonly property color opaqueBackground: "#F0262630"
    // Dark enough to keep the white text readable over a light window or desktop.
    readonly property color textOutline: "#A0000000"
    // Behind the lyric over whatever lies below: 70 % black leaves white text at 8:1 even over a white window.
    readonly property color backdrop: "#B3000000"

    readonly property real lyricPixelSize: fontSize * scale
    readonly property real availableWidth: Screen.desktopAvailableWidth
    readonly property real availableHeight: Screen.desktopAvailableHeight
    readonly property string lyricText: player && player.currlyric ? player.currlyric : qsTr("Korvel音乐")
    readonly property real highlightRatio: player ? PlayerLogic.highlightRatio(player.lyricCharIndex,
                                                                               player.lyricCharProgress,
                                                                               player.lyricCharCount, lyricText)
                                                  : 0
    // A row of items per character, twice (the lyric and its sung part), made again for every line: only while the
    // vertical layout shows, or fades out.
    readonly property var verticalCharacters: isVertical || verticalView.visible
                                              ? Logic.verticalCharacters(lyricText, lyricPixelSize, availableHeight)
                                              : []
    readonly property real lyricAreaWidth: isVertical ? lyricPixelSize + 30 : horizontalLyric.width + 30
    readonly property real lyricAreaHeight: isVertical ? Math.min(verticalColumn.height + 30, 0.8 * availableHeight)
                                                       : 50 * scale
    readonly property bool playing: player !== null && !player.isPaused
    // Wayland lets no window place itself: the compositor moves it (startSystemMove) and decides where it opens.
    readonly property bool placesItself: Qt.platform.pluginName !== "wayland"

    // Room for the lyric, for the controls beside it (they sit over the lyric's margin, never over its text) and for
    // the lock notice while it shows.
    readonly property int wantedWidth: Math.ceil(Math.max(isVertical ? Math.max(lyricAreaWidth + 70, 44 * scale + 16,
                                                                                2 * (52 * scale + 4) + lyricPixelSize + 10)
                                                                     : Math.max(lyricAreaWidth + 20, controls.width + 20),
                                                          lockNotice.visible ? lockNotice.width + 20 : 0))
    readonly property int wantedHeight: Math.ceil(isVertical ? Math.max(lyricAreaHeight + 20, controls.height + 20)
                                                             : Math.max(lyricAreaHeight + 70,
                                                                        lyricAreaHeight + 2 * (36 * scale + 2)))
    // The main window (handed in at creation by the start-up) and its player bar in desktop coordinates (empty
    // without one): the lyrics never open over it, and a layout switch never moves them onto it.
    property var mainWindow: null
    property rect keepClearOf: mainWindow && mainWindow.playerBarOnDesktop ? mainWindow.playerBarOnDesktop
                                                                          : Qt.rect(0, 0, 0, 0)
    // A first place taken before the main window said where its player bar is: it moves clear once it knows.
    property bool awaitingPlayerBar: false
    onKeepClearOfChanged: {
        if (!awaitingPlayerBar || keepClearOf.width <= 0)
            return
        awaitingPlayerBar = false
        moveTo(Logic.clearOf({ x: placedX, y: placedY }, { width: wantedWidth, height: wantedHeight }, keepClearOf,
                             desktopArea(WindowMemory.screenRectangles())))
        saveCurrentPlacement()
    }

    readonly property alias lockNotice: lockNotice
    readonly property alias hideTimer: hideTimer

    // The place the window is asked to take, and the centre it keeps while its lyric grows and shrinks. The centre is
    // a real number taken only where the window is placed (restore, drag), never from the rounded positions of the
    // centring itself, so that rounding to whole pixels never adds up into a drift.
    property bool centring: false
    property bool switchingLayout: false
    property int placedX: 0
    property int placedY: 0
    property real centreX: 0
    property real centreY: 0

    function rememberCentre() {
        centreX = placedX + wantedWidth / 2
        centreY = placedY + wantedHeight / 2
    }

    function enableCentring() {
        rememberCentre()
        centring = true
    }

    function applyGeometry() {
        if (placesItself)
            setGeometry(placedX, placedY, wantedWidth, wantedHeight)
        else {
            width = wantedWidth
            height = wantedHeight
        }
    }

    function moveTo(position) {
        placedX = position.x
        placedY = position.y
        rememberCentre()
        applyGeometry()
    }

    function followContentSize() {
        if (switchingLayout)
            return
        if (centring) {
            placedX = Math.round(centreX - wantedWidth / 2)
            placedY = Math.round(centreY - wantedHeight / 2)
        }
        applyGeometry()
    }

    onWantedWidthChanged: followContentSize()
    onWantedHeightChanged: followContentSize()
    Component.onCompleted: {
        placedX = x
        placedY = y
        applyGeometry()
    }

    function currentRectangle() {
        return { x: placedX, y: placedY, width: wantedWidth, height: wantedHeight }
    }

    function saveCurrentConfig() {
        if (!settings)
            return
        saveCurrentPlacement()
        if (isVertical) {
            settings.verticalWidth = wantedWidth
            settings.verticalHeight = wantedHeight
        } else {
            settings.horizontalWidth = wantedWidth
            settings.horizontalHeight = wantedHeight
        }
        settings.isVertical = isVertical
        settings.locked = locked
        settings.scale = scale
        settings.fontSize = fontSize
        settings.saveConfig()
    }

    function storedPosition() {
        if (!settings)
            return null
        return isVertical ? { x: settings.verticalX, y: settings.verticalY }
                          : { x: settings.horizontalX, y: settings.horizontalY }
    }

    // The available area, from where the leftmost and topmost screens start.
    function desktopArea(screens) {
        const origin = Logic.desktopOrigin(screens)
        return { x: origin.x, y: origin.y, width: availableWidth, height: availableHeight }
    }

    function restorePosition() {
        if (!placesItself)
            return
        if (availableWidth <= 0 || availableHeight <= 0) {
            console.log("[DesktopLyrics] no usable screen size, position left as it is")
            return
        }
        const stored = settings && settings.placementStored === false ? null : storedPosition()
        const screens = WindowMemory.screenRectangles()
        const area = desktopArea(screens)
        let position = Logic.restoredPosition(stored, isVertical, area, { width: wantedWidth, height: wantedHeight },
                                              screens)
        if (!stored) {
            // A first start: clear of the main window's player bar, and kept as this layout's place.
            position = Logic.clearOf(position, { width: wantedWidth, height: wantedHeight }, keepClearOf, area)
            awaitingPlayerBar = keepClearOf.width <= 0
        }
        console.log("[DesktopLyrics] stored position", stored ? stored.x + "," + stored.y : "none",
                    "- placed at", position.x + "," + position.y, isVertical ? "(vertical)" : "(horizontal)")
        moveTo(position)
        if (!stored)
            saveCurrentPlacement()
    }

    // Kept as the layout's place without writing the file, so that the next start opens there again.
    function saveCurrentPlacement() {
        if (!settings)
            return
        if (isVertical) {
            settings.verticalX = placedX
            settings.verticalY = placedY
        } else {
            settings.horizontalX = placedX
            settings.horizontalY = placedY
        }
    }

    function dragBy(dx, dy) {
        awaitingPlayerBar = false
        moveTo(Logic.clampToScreen({ x: placedX + dx, y: placedY + dy }, { width: wantedWidth, height: wantedHeight },
                                   { x: Screen.virtualX, y: Screen.virtualY, width: Screen.width,
                                     height: Screen.height }))
    }

    function zoomOut() {
        if (scale > 0.6) {
            scale -= 0.1
            saveCurrentConfig()
        }
    }

    function zoomIn() {
        if (scale < 1.5) {
            scale += 0.1
            saveCurrentConfig()
        }
    }

    // The new layout takes its size and its place in one step, so that it is never drawn at the old place in the new
    // size. A window that was clear of the player bar stays clear of it.
    function switchLayout() {
        awaitingPlayerBar = false
        saveCurrentConfig()
        const wasClear = !Logic.overlaps(currentRectangle(), keepClearOf)
        switchingLayout = true
        centring = false
        isVertical = !isVertical
        switchingLayout = false
        restorePosition()
        if (wasClear && placesItself) {
            moveTo(Logic.clearOf({ x: placedX, y: placedY }, { width: wantedWidth, height: wantedHeight },
                                 keepClearOf, desktopArea(WindowMemory.screenRectangles())))
        }
        enableCentring()
    }

    function toggleLock() {
        locked = !locked
        saveCurrentConfig()
    }

    function unlock() {
        locked = false
        saveCurrentConfig()
    }

    function playOrPause() {
        if (player)
            player.transport.playPause()
    }

    function revealControls() {
        hideTimer.stop()
        showControls = true
    }

    onLockedChanged: {
        lockNotice.visible = true
        lockNoticeTimer.restart()
    }

    onClosing: saveCurrentConfig()

    // The screen values are ready on the next turn of the event loop; centring starts once the window has settled.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            desktopLyrics.restorePosition()
            centringDelay.start()
        }
    }

    Timer {
        id: centringDelay
        interval: 300
        onTriggered: desktopLyrics.enableCentring()
    }

    // 1.5 s leave time to reach the unlock button.
    Timer {
        id: hideTimer
        interval: 1500
        onTriggered: {
            if (!controlsHover.hovered)
                desktopLyrics.showControls = false
        }
    }

    HoverHandler {
        id: windowHover
        onHoveredChanged: hovered ? desktopLyrics.revealControls() : hideTimer.restart()
    }

    Rectangle {
        anchors.fill: parent
        visible: !desktopLyrics.composited
        color: desktopLyrics.opaqueBackground
        border.color: "#40FFFFFF"
        border.width: 1
    }

    Item {
        id: lyricArea
        objectName: "lyricArea"
        anchors.centerIn: parent
        width: desktopLyrics.lyricAreaWidth
        height: desktopLyrics.lyricAreaHeight

        Rectangle {
            objectName: "lyricBackdrop"
            anchors.fill: parent
            visible: desktopLyrics.composited
            radius: 12 * desktopLyrics.scale
            color: desktopLyrics.backdrop
        }

        MouseArea {
            id: dragArea
            objectName: "dragArea"
            anchors.fill: parent
            enabled: !desktopLyrics.locked
            acceptedButtons: Qt.LeftButton
            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.ArrowCursor

            property point pressPoint

            onPressed: (mouse) => {
                if (!desktopLyrics.placesItself) {
                    desktopLyrics.startSystemMove()
                    return
                }
                pressPoint = Qt.point(mouse.x, mouse.y)
            }
            onPositionChanged: (mouse) => {
                if (desktopLyrics.placesItself)
                    desktopLyrics.dragBy(mouse.x - pressPoint.x, mouse.y - pressPoint.y)
            }
            onReleased: {
                if (!desktopLyrics.placesItself) {
                    // where the compositor put it
                    desktopLyrics.placedX = desktopLyrics.x
                    desktopLyrics.placedY = desktopLyrics.y
                    desktopLyrics.rememberCentre()
                }
                desktopLyrics.saveCurrentConfig()
            }
        }

        Item {
            id: horizontalView
            objectName: "horizontalView"
            anchors.centerIn: parent
            width: horizontalLyric.width
            height: horizontalLyric.height
            opacity: desktopLyrics.isVertical ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            Glyph {
                id: horizontalLyric
                objectName: "horizontalLyric"
                font.pixelSize: desktopLyrics.lyricPixelSize
                width: Math.min(implicitWidth, 0.8 * desktopLyrics.availableWidth - 30)
                text: desktopLyrics.lyricText
                elide: Text.ElideRight
                color: desktopLyrics.textColor
                styleColor: desktopLyrics.textOutline
                font.family: desktopLyrics.lyricFont
                style: desktopLyrics.lyricStyle
            }

            Item {
                objectName: "horizontalHighlight"
                width: horizontalLyric.width * desktopLyrics.highlightRatio
                height: horizontalLyric.height
                clip: true
                visible: desktopLyrics.highlightRatio > 0

                Glyph {
                    width: horizontalLyric.width
                    font.pixelSize: desktopLyrics.lyricPixelSize
                    text: desktopLyrics.lyricText
                    elide: Text.ElideRight
                    color: desktopLyrics.sungColor
                    styleColor: desktopLyrics.sungGlow
                    font.family: desktopLyrics.lyricFont
                    style: desktopLyrics.lyricStyle
                }
            }
        }

        Item {
            id: verticalView
            objectName: "verticalView"
            anchors.centerIn: parent
            width: verticalColumn.width
            height: verticalColumn.height
            opacity: desktopLyrics.isVertical ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

            VerticalColumn {
                id: verticalColumn
                objectName: "verticalColumn"
                characters: desktopLyrics.verticalCharacters
                pixelSize: desktopLyrics.lyricPixelSize
                textColour: desktopLyrics.textColor
                outlineColour: desktopLyrics.textOutline
                fontFamily: desktopLyrics.lyricFont
                textStyle: desktopLyrics.lyricStyle
            }

            Item {
                objectName: "verticalHighlight"
                width: verticalColumn.width
                height: verticalColumn.height * desktopLyrics.highlightRatio
                clip: true
                visible: desktopLyrics.highlightRatio > 0

                VerticalColumn {
                    characters: desktopLyrics.verticalCharacters
                    pixelSize: desktopLyrics.lyricPixelSize
                    textColour: desktopLyrics.sungColor
                    outlineColour: desktopLyrics.sungGlow
                    fontFamily: desktopLyrics.lyricFont
                    textStyle: desktopLyrics.lyricStyle
                }
            }
        }
    }

    Grid {
        id: controls
        objectName: "controls"
        x: desktopLyrics.isVertical ? 8 * desktopLyrics.scale : (parent.width - width) / 2
        y: desktopLyrics.isVertical ? lyricArea.y + (lyricArea.height - height) / 2
                                    : lyricArea.y - 8 * desktopLyrics.scale - height
        // A single row, or a single column in the vertical layout; hidden buttons take no place.
        columns: desktopLyrics.isVertical ? 1 : 8
        spacing: 5 * desktopLyrics.scale
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter
        opacity: desktopLyrics.showControls ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        HoverHandler {
            id: controlsHover
            onHoveredChanged: if (hovered) desktopLyrics.revealControls()
        }

        ControlButton {
            host: desktopLyrics
            objectName: "zoomOutButton"
            visible: !desktopLyrics.locked
            label: "−"
            onTapped: desktopLyrics.zoomOut()
        }

        Rectangle {
            objectName: "scaleReadout"
            visible: !desktopLyrics.locked
            width: 44 * desktopLyrics.scale
            height: 28 * desktopLyrics.scale
            radius: 14 * desktopLyrics.scale
            color: "#CC333333"

            Text {
                objectName: "scaleReadoutText"
                anchors.centerIn: parent
                text: Math.round(desktopLyrics.scale * 100) + "%"
                color: "white"
                font.family: "黑体"
                font.pixelSize: (desktopLyrics.isVertical ? 9 : 11) * desktopLyrics.scale
            }
        }

        ControlButton {
            host: desktopLyrics
            objectName: "zoomInButton"
            visible: !desktopLyrics.locked
            label: "+"
            onTapped: desktopLyrics.zoomIn()
        }

        ControlButton {
            host: desktopLyrics
            objectName: "layoutButton"
            visible: !desktopLyrics.locked
            label: desktopLyrics.isVertical ? qsTr("横") : qsTr("竖")
            labelSize: 12 * desktopLyrics.scale
            onTapped: desktopLyrics.switchLayout()
        }

        ControlButton {
            host: desktopLyrics
            objectName: "playButton"
            visible: !desktopLyrics.locked
            glyph: desktopLyrics.playing ? "qrc:/image/paused.png" : "qrc:/image/play.png"
            animated: true
            onTapped: desktopLyrics.playOrPause()
        }

        Rectangle {
            visible: !desktopLyrics.locked && !desktopLyrics.isVertical
            width: 1
            height: 18 * desktopLyrics.scale
            color: "#40FFFFFF"
        }

        ControlButton {
            host: desktopLyrics
            objectName: "lockButton"
            visible: !desktopLyrics.locked
            glyph: "qrc:/image/lock_open.png"
            animated: true
            onTapped: desktopLyrics.toggleLock()
        }

        ControlButton {
            host: desktopLyrics
            objectName: "unlockButton"
            visible: desktopLyrics.locked
            glyph: "qrc:/image/lock_close.png"
            idleColor: "#80333333"
            hoverColor: desktopLyrics.btnBgActive
            animated: true
            onTapped: desktopLyrics.unlock()
        }
    }

    Rectangle {
        id: lockNotice
        objectName: "lockNotice"
        anchors.centerIn: parent
        visible: false
        width: noticeRow.width + 30
        height: 36
        radius: 18
        color: "#CC000000"

        Row {
            id: noticeRow
            anchors.centerIn: parent
            spacing: 6

            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: desktopLyrics.locked ? "qrc:/image/lock_close.png" : "qrc:/image/lock_open.png"
                color: "white"
            }

            Text {
                objectName: "lockNoticeText"
                anchors.verticalCenter: parent.verticalCenter
                text: desktopLyrics.locked ? qsTr("已锁定 - 点击解锁图标解锁") : qsTr("已解锁 - 可拖动调整")
                color: "white"
                font.family: "黑体"
                font.pixelSize: 13
            }
        }

        Timer {
            id: lockNoticeTimer
            interval: 1500
            onTriggered: lockNotice.visible = false
        }
    }
}
