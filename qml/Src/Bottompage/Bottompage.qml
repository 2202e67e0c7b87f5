import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../BasicConfig/GlyphNames.js" as GlyphNames
import "PlayerLogic.js" as Logic
import KorvelMusic

// The player bar: the current song with its spinning cover, the lyric line or the transport buttons, the seekable
// progress and the desktop lyrics button. Its panel (colour, corners) belongs to the main window.
Item {
    id: bar

    // The objects the bar drives; the start-up publishes them, tests hand in their own.
    property var player: Player.playlistmanager
    property var lyricsWindow: Player.desktopLyricsWindow
    property var hostWindow: Window.window
    // Who may play, go next, go back and seek, and doing it: on the user's queue, or as requests to the room.
    readonly property var transport: player ? player.transport : null

    readonly property bool isPaused: player ? player.isPaused : false
    readonly property bool playing: player !== null && !player.isPaused
    readonly property bool togetherMode: transport ? transport.inRoom : false
    readonly property bool windowShown: hostWindow ? hostWindow.visible : false
    // While the playing page covers the bar, nothing of the bar is seen: it stands still.
    readonly property bool covered: hostWindow ? hostWindow.lyricsOpened === true : false
    readonly property bool animating: playing && windowShown && !covered

    property bool containerHovered: false
    readonly property bool showControls: isPaused || containerHovered

    readonly property string lyricText: shown.currlyric ? shown.currlyric : qsTr("Korvel音乐")
    readonly property real highlightRatio: Logic.highlightRatio(shown.lyricCharIndex, shown.lyricCharProgress,
                                                                shown.lyricCharCount, lyricText)
    readonly property alias coverAngle: coverSpin.angle
    readonly property alias dragging: seekArea.dragging
    readonly property alias previewWidth: seekArea.previewWidth
    readonly property alias hideTimer: hideTimer

    function togglePlayingPage() {
        if (hostWindow)
            hostWindow.lyricsOpened = !hostWindow.lyricsOpened;
    }

    function playPrevious() {
        if (transport)
            transport.previous();
    }

    function playOrPause() {
        if (transport)
            transport.playPause();
    }

    function playNext() {
        if (transport)
            transport.next();
    }

    function toggleDesktopLyrics() {
        if (lyricsWindow)
            lyricsWindow.visible = !lyricsWindow.visible;
    }

    function pointerEnteredMiddle() {
        hideTimer.stop();
        containerHovered = true;
    }

    function pointerLeftMiddle() {
        hideTimer.stop();
        if (isPaused)
            containerHovered = false;
        else
            hideTimer.restart();
    }

    // Steps on the playback clock. Also paces the pulses of the progress track and, while playing, the position and
    // lyric shown (which stand still while the bar is covered or hidden): every frame of the bar is one of these
    // steps, and each repaints the whole window, which is what a software OpenGL pays for.
    CoverSpin {
        id: coverSpin
        turnDuration: 8000
        spinning: bar.animating
        onStepped: shown.take()
    }

    PlayerSample {
        id: shown
        player: bar.player
        live: !bar.playing
    }

    Timer {
        id: hideTimer
        interval: 1500
        onTriggered: {
            if (!bar.isPaused)
                bar.containerHovered = false;
        }
    }

    Rectangle {
        id: hairline
        anchors.top: parent.top
        width: parent.width
        height: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.3; color: AppTheme.accentDim }
            GradientStop { position: 0.5; color: AppTheme.accentGlow }
            GradientStop { position: 0.7; color: AppTheme.accentDim }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 35
        anchors.rightMargin: 20
        spacing: 8

        Item {
            id: songBlock
            width: 180
            height: parent.height

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5

                Item {
                    width: 50
                    height: 50
                    anchors.verticalCenter: parent.verticalCenter

                    Rectangle {
                        anchors.centerIn: parent
                        width: 54
                        height: 54
                        radius: 27
                        color: "transparent"
                        border.width: 2
                        border.color: bar.playing ? AppTheme.accentGlow : AppTheme.transparentOf(AppTheme.accentGlow)
                        Behavior on border.color { ColorAnimation { duration: 300 } }
                    }

                    RoundCover {
                        objectName: "barCover"
                        anchors.fill: parent
                        source: Logic.coverSource(bar.player)
                        sourceSize: Qt.size(100, 100)
                        rotation: coverSpin.angle
                    }

                    MouseArea {
                        objectName: "coverArea"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("打开播放页")
                        Accessible.onPressAction: bar.togglePlayingPage()
                        onClicked: bar.togglePlayingPage()
                    }
                }

                Column {
                    width: 110
                    spacing: 2
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        objectName: "titleText"
                        width: parent.width
                        text: Logic.shownText(bar.player, bar.player ? bar.player.currentTitle : "",
                                              qsTr("默认歌曲"), "........")
                        font.family: "黑体"
                        font.pixelSize: 14
                        font.bold: true
                        color: AppTheme.textPrimary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    Text {
                        objectName: "singerText"
                        width: parent.width
                        text: Logic.shownText(bar.player, bar.player ? bar.player.currentsingername : "",
                                              qsTr("默认歌手"), ".....")
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.textMuted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        Item {
            width: -1
            height: parent.height
        }

        Item {
            id: middleArea
            objectName: "middleArea"
            // Read as the line it shows; hovering it brings the song's controls, which have their own names.
            Accessible.role: Accessible.StaticText
            Accessible.name: bar.lyricText !== "" ? bar.lyricText : qsTr("歌词")
            width: 200
            height: parent.height

            // A handler rather than a MouseArea, so that the buttons above still get their own hover and taps.
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: hovered ? bar.pointerEnteredMiddle() : bar.pointerLeftMiddle()
            }

            Item {
                id: lyricLayer
                objectName: "lyricLayer"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20
                height: 24
                clip: true
                opacity: bar.showControls ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                // A line longer than the box ends in "…" rather than in half a glyph.
                Text {
                    id: lyricLine
                    objectName: "lyricText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: bar.lyricText
                    elide: Text.ElideRight
                    font.family: "黑体"
                    font.pixelSize: 14
                    font.bold: true
                    color: AppTheme.textMuted
                    maximumLineCount: 1
                }

                Item {
                    objectName: "lyricHighlight"
                    height: parent.height
                    width: lyricLine.width * bar.highlightRatio
                    visible: bar.highlightRatio > 0
                    clip: true

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: lyricLine.width
                        text: lyricLine.text
                        elide: Text.ElideRight
                        font: lyricLine.font
                        color: AppTheme.accent
                        maximumLineCount: 1
                    }
                }
            }

            Row {
                id: controlLayer
                objectName: "controlLayer"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                opacity: bar.showControls ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                CircleButton {
                    id: previousButton
                    objectName: "previousButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    glyph: "qrc:/image/upplay.png"
                    glyphSize: 20
                    glyphColor: AppTheme.iconDefault
                    hoverColor: AppTheme.iconButtonHover
                    opacity: bar.togetherMode ? 0.3 : 1.0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                    onTapped: bar.playPrevious()
                }

                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 54
                    height: 54

                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        border.width: 2
                        border.color: AppTheme.accentGlow
                    }

                    CircleButton {
                        id: playButton
                        objectName: "playButton"
                        anchors.centerIn: parent
                        width: 48
                        height: 48
                        glyph: bar.player && !bar.player.isPaused ? "qrc:/image/paused.png" : "qrc:/image/play.png"
                        glyphSize: 22
                        glyphColor: AppTheme.textOnAccent
                        idleColor: AppTheme.accent
                        hoverColor: AppTheme.accentHover
                        scale: hovered ? 1.05 : 1.0
                        Behavior on scale { NumberAnimation { duration: 100 } }
                        onTapped: bar.playOrPause()
                    }
                }

                CircleButton {
                    objectName: "nextButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    glyph: "qrc:/image/nextplay.png"
                    glyphSize: 20
                    glyphColor: AppTheme.iconDefault
                    hoverColor: AppTheme.iconButtonHover
                    scale: hovered ? 1.1 : 1.0
                    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
                    onTapped: bar.playNext()
                }
            }
        }

        Row {
            id: positionBlock
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            spacing: 8

            Text {
                objectName: "positionText"
                anchors.verticalCenter: parent.verticalCenter
                // While the song waits for its download the time stands still: say why.
                text: bar.player && bar.player.isBuffering ? qsTr("缓冲中") : shown.percentstr
                font.family: "黑体"
                font.pixelSize: 12
                color: AppTheme.textDim
            }

            Item {
                id: trackArea
                width: (bar.hostWindow ? bar.hostWindow.width : bar.width) * 0.35
                height: parent.height

                Rectangle {
                    id: track
                    objectName: "track"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: seekArea.containsMouse ? 6 : 4
                    radius: height / 2
                    color: AppTheme.progressTrack
                    border.width: seekArea.containsMouse ? 1 : 0
                    border.color: AppTheme.accentGlow
                    Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                    Behavior on radius { NumberAnimation { duration: 150 } }
                    Behavior on border.width { NumberAnimation { duration: 150 } }

                    Rectangle {
                        id: played
                        objectName: "played"
                        height: parent.height
                        radius: parent.radius
                        width: seekArea.dragging ? seekArea.previewWidth
                                                 : track.width * shown.percent
                        color: AppTheme.accent

                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: "transparent"
                            border.width: 1
                            border.color: AppTheme.accentGlow
                            visible: bar.playing
                            opacity: Logic.pulse(coverSpin.runningTime, 0.3, 0.8, 1200)
                        }
                    }

                    Rectangle {
                        anchors.centerIn: knob
                        width: 18
                        height: 18
                        radius: 9
                        color: AppTheme.accentGlow
                        visible: bar.playing
                        scale: Logic.pulse(coverSpin.runningTime, 0.8, 1.3, 1000)
                    }

                    Rectangle {
                        id: knob
                        objectName: "knob"
                        anchors.verticalCenter: parent.verticalCenter
                        x: played.width - 6
                        width: 12
                        height: 12
                        radius: 6
                        color: AppTheme.progressDot
                        scale: seekArea.containsMouse ? 1.2 : 1.0
                        Behavior on scale { NumberAnimation { duration: 100 } }
                    }
                }

                SeekArea {
                    id: seekArea
                    objectName: "seekArea"
                    x: track.x - margin
                    y: track.y - 12
                    width: track.width + 2 * margin
                    height: track.height + 24
                    trackWidth: track.width
                    enabled: bar.transport ? bar.transport.canSeek : false
                    onSeekRequested: fraction => {
                        if (bar.transport)
                            bar.transport.seek(fraction);
                    }
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bar.player ? bar.player.duration : "00:00"
                font.family: "黑体"
                font.pixelSize: 12
                color: AppTheme.textDim
            }
        }

        // Four round buttons: at the window's smallest width the row ends at the bar's right margin.
        Row {
            width: 4 * 32 + 3 * spacing
            height: parent.height
            spacing: 6
            layoutDirection: Qt.RightToLeft

            CircleButton {
                id: queueButton
                objectName: "queueButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                glyph: "qrc:/image/liebiao.png"
                glyphColor: hovered ? AppTheme.iconHover : AppTheme.textMuted
                hoverColor: AppTheme.iconButtonHover
                onTapped: BasicConfig.openPlayQueue()
            }

            CircleButton {
                id: desktopLyricsButton
                objectName: "desktopLyricsButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                glyph: "qrc:/image/geci.png"
                glyphColor: bar.lyricsWindow && bar.lyricsWindow.visible ? AppTheme.accent
                                                                         : hovered ? AppTheme.iconHover
                                                                                   : AppTheme.textMuted
                hoverColor: AppTheme.iconButtonHover
                onTapped: bar.toggleDesktopLyrics()
            }

            CircleButton {
                id: playModeButton
                objectName: "playModeButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                glyph: GlyphNames.playModeGlyph(bar.transport ? bar.transport.playMode : 0)
                glyphColor: hovered && changeable ? AppTheme.iconHover : AppTheme.textMuted
                hoverColor: changeable ? AppTheme.iconButtonHover : "transparent"
                // In a room the room decides; the tooltip says so.
                readonly property bool changeable: bar.transport ? bar.transport.canChangePlayMode : false
                opacity: changeable ? 1.0 : 0.3
                readonly property string hint: GlyphNames.playModeHint(bar.transport)
                accessibleName: hint
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: hint
                onTapped: if (bar.transport) bar.transport.cyclePlayMode()
            }

            CircleButton {
                id: sleepButton
                objectName: "sleepTimerButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                glyph: "qrc:/image/dingshi.png"
                glyphColor: running ? AppTheme.accent : hovered && available ? AppTheme.iconHover : AppTheme.textMuted
                hoverColor: available ? AppTheme.iconButtonHover : "transparent"
                readonly property var timer: bar.player ? bar.player.sleepTimer : null
                readonly property bool running: timer ? timer.active : false
                // In a room the room decides when the music stops; the tooltip says so.
                readonly property bool available: timer ? timer.available : false
                opacity: available ? 1.0 : 0.3
                readonly property string hint: GlyphNames.sleepTimerHint(timer)
                accessibleName: hint
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: hint
                onTapped: {
                    const menu = sleepMenuMaker.item;
                    if (menu && menu.opened)
                        menu.close();
                    else if (available)
                        sleepMenuMaker.made().open();
                }

                // The countdown under the glyph while the timer runs.
                Text {
                    objectName: "sleepCountdown"
                    anchors.top: parent.bottom
                    anchors.topMargin: 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: sleepButton.running
                    text: sleepButton.timer && sleepButton.timer.fading ? qsTr("淡出")
                                                                        : sleepButton.running ? sleepButton.timer.remainingText : ""
                    font.family: "黑体"
                    font.pixelSize: 10
                    color: AppTheme.accent
                }

                // Made the first time it opens; as large as the glyph, so that the menu's place and "a press outside
                // its parent" are the glyph's.
                MadeWhenWanted {
                    id: sleepMenuMaker
                    anchors.fill: parent
                    document: "qrc:/Src/Bottompage/SleepTimerMenu.qml"
                    initialProperties: ({ objectName: "sleepTimerMenu", timer: sleepButton.timer })
                }

                // Its right edge on the bar's last button, clear of the window's edge.
                Binding {
                    target: sleepMenuMaker.item
                    property: "rightEdge"
                    value: sleepButton.parent ? sleepButton.parent.width - sleepButton.x : sleepButton.width
                }
            }
        }
    }
}
