import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "../BasicConfig/GlyphNames.js" as GlyphNames
import KorvelMusic

// The playing page's own transport: previous, play / pause and next on the local player, the seekable position and
// the extras: the play mode, the sleep timer, speed, volume, the desktop lyrics window and the play queue.
// In a room the room decides: play / pause and next go to it, previous and seeks do nothing.
Item {
    id: transport
    objectName: "pageTransport"

    required property var player
    // Position and its text as the page shows them.
    required property var position
    readonly property alias dragging: seekArea.dragging
    property var audio: Player.audioControls
    property var lyricsWindow: Player.desktopLyricsWindow
    // Who may play, go next, go back and seek, and doing it: on the user's queue, or as requests to the room.
    readonly property var rules: player ? player.transport : null
    readonly property bool togetherMode: rules ? rules.inRoom : false

    function playOrPause() {
        if (rules)
            rules.playPause()
    }

    function playNext() {
        if (rules)
            rules.next()
    }

    component DimGlyphButton: Item {
        id: dimButton
        property alias glyph: dimIcon.source
        property int glyphSize: 24
        readonly property alias hovered: dimPointer.containsMouse
        signal tapped()
        Accessible.role: Accessible.Button
        Accessible.name: GlyphNames.nameOf(glyph)
        Accessible.onPressAction: dimButton.tapped()
        width: glyphSize
        height: glyphSize
        anchors.verticalCenter: parent.verticalCenter

        TintedIcon {
            id: dimIcon
            anchors.fill: parent
            color: AppTheme.coverText
            opacity: dimButton.hovered ? 1.0 : 0.7
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        MouseArea {
            id: dimPointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: dimButton.tapped()
        }
    }

    component HoverLabel: Text {
        id: label
        readonly property alias hovered: labelPointer.containsMouse
        property string accessibleName: text
        signal tapped()
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.onPressAction: label.tapped()
        anchors.verticalCenter: parent.verticalCenter
        font.family: "黑体"
        color: hovered ? AppTheme.coverText : AppTheme.coverTextDim

        MouseArea {
            id: labelPointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.tapped()
        }
    }

    component TimeText: Text {
        anchors.verticalCenter: parent.verticalCenter
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.coverTextDim
    }

    Row {
        anchors.fill: parent
        spacing: 20

        Row {
            id: buttons
            height: parent.height
            spacing: 25

            DimGlyphButton {
                objectName: "pagePreviousButton"
                glyph: "qrc:/image/upplay.png"
                opacity: transport.togetherMode ? 0.3 : 1.0
                onTapped: if (transport.rules) transport.rules.previous()
            }

            Rectangle {
                objectName: "pagePlayButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 22
                color: AppTheme.coverPlayButton
                scale: playPointer.pressed ? 0.95 : 1.0
                Behavior on scale { NumberAnimation { duration: 100 } }

                TintedIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    color: AppTheme.coverPlayGlyph
                    source: transport.player && !transport.player.isPaused ? "qrc:/image/paused.png"
                                                                           : "qrc:/image/play.png"
                }

                Accessible.role: Accessible.Button
                Accessible.name: transport.player && !transport.player.isPaused ? GlyphNames.nameOf("paused")
                                                                                : GlyphNames.nameOf("play")
                Accessible.onPressAction: transport.playOrPause()

                MouseArea {
                    id: playPointer
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: transport.playOrPause()
                }
            }

            DimGlyphButton {
                objectName: "pageNextButton"
                glyph: "qrc:/image/nextplay.png"
                onTapped: transport.playNext()
            }
        }

        Row {
            id: position
            height: parent.height
            width: parent.width - buttons.width - extras.width - 2 * parent.spacing
            spacing: 12

            TimeText {
                id: elapsed
                text: transport.position.percentstr
            }

            Item {
                width: position.width - elapsed.width - total.width - 36
                height: parent.height

                Rectangle {
                    id: track
                    objectName: "pageTrack"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4
                    radius: 2
                    color: AppTheme.coverTrack
                    border.width: seekArea.containsMouse ? 1 : 0
                    border.color: "#80FFFFFF"
                    Behavior on border.width { NumberAnimation { duration: 150 } }

                    Rectangle {
                        id: played
                        objectName: "pagePlayed"
                        height: parent.height
                        radius: 2
                        color: AppTheme.coverText
                        width: seekArea.dragging ? seekArea.previewWidth
                                                 : track.width * transport.position.percent
                    }

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        x: played.width - 6
                        width: 12
                        height: 12
                        radius: 6
                        color: AppTheme.coverText
                    }
                }

                SeekArea {
                    id: seekArea
                    objectName: "pageSeekArea"
                    x: track.x - margin
                    y: track.y - 12
                    width: track.width + 2 * margin
                    height: track.height + 24
                    trackWidth: track.width
                    enabled: transport.rules ? transport.rules.canSeek : false
                    onSeekRequested: fraction => {
                        if (transport.rules)
                            transport.rules.seek(fraction);
                    }
                }
            }

            TimeText {
                id: total
                text: transport.player ? transport.player.duration : "00:00"
            }
        }

        Row {
            id: extras
            height: parent.height
            spacing: 20

            DimGlyphButton {
                objectName: "pagePlayModeButton"
                glyph: GlyphNames.playModeGlyph(transport.rules ? transport.rules.playMode : 0)
                glyphSize: 20
                // In a room the room decides; the tooltip says so.
                opacity: transport.rules && transport.rules.canChangePlayMode ? 1.0 : 0.4
                readonly property string hint: GlyphNames.playModeHint(transport.rules)
                Accessible.name: hint
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: hint
                onTapped: if (transport.rules) transport.rules.cyclePlayMode()
            }

            Row {
                id: sleepTimer
                objectName: "pageSleepTimer"
                height: parent.height
                spacing: 6
                readonly property var timer: transport.player ? transport.player.sleepTimer : null
                readonly property bool running: timer ? timer.active : false
                readonly property bool available: timer ? timer.available : false

                DimGlyphButton {
                    id: sleepButton
                    objectName: "pageSleepButton"
                    glyph: "qrc:/image/dingshi.png"
                    glyphSize: 20
                    // In a room the room decides when the music stops; the tooltip says so.
                    opacity: sleepTimer.available ? 1.0 : 0.4
                    readonly property string hint: GlyphNames.sleepTimerHint(sleepTimer.timer)
                    Accessible.name: hint
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: hint
                    onTapped: {
                        if (pageSleepMenu.opened)
                            pageSleepMenu.close();
                        else if (sleepTimer.available)
                            pageSleepMenu.open();
                    }

                    SleepTimerMenu {
                        id: pageSleepMenu
                        objectName: "pageSleepTimerMenu"
                        timer: sleepTimer.timer
                        overCover: true
                        x: (sleepButton.width - width) / 2
                        y: -height - 12
                    }
                }

                // The countdown beside the glyph while the timer runs.
                TimeText {
                    objectName: "pageSleepCountdown"
                    visible: sleepTimer.running
                    text: sleepTimer.timer && sleepTimer.timer.fading ? qsTr("淡出")
                                                                      : sleepTimer.running ? sleepTimer.timer.remainingText : ""
                    color: AppTheme.coverHighlight
                }
            }

            HoverLabel {
                objectName: "pageRateButton"
                // Together mode plays at the room's pace: the label shows 1.0x and does nothing.
                text: transport.audio ? transport.audio.rateText : "1.0x"
                accessibleName: qsTr("播放速度 %1").arg(text)
                opacity: !transport.audio || transport.audio.rateAdjustable ? 1.0 : 0.4
                font.pixelSize: 13
                onTapped: if (transport.audio) transport.audio.cycleRate()
            }

            DimGlyphButton {
                id: volumeButton
                objectName: "pageVolumeButton"
                glyph: "qrc:/image/shenying.png"
                glyphSize: 20

                // Muted: the glyph struck through.
                Rectangle {
                    objectName: "pageMutedMark"
                    visible: !!transport.audio && (transport.audio.muted || transport.audio.volume === 0)
                    anchors.centerIn: parent
                    width: parent.width * 1.3
                    height: 2
                    radius: 1
                    rotation: -45
                    color: AppTheme.coverLoved
                }

                onTapped: volumePopup.opened ? volumePopup.close() : volumePopup.open()

                WheelHandler {
                    objectName: "pageVolumeWheel"
                    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                    onWheel: event => {
                        if (transport.audio && event.angleDelta.y !== 0)
                            transport.audio.stepVolume(event.angleDelta.y > 0 ? 1 : -1)
                    }
                }

                VolumePopup {
                    id: volumePopup
                    objectName: "volumePopup"
                    audio: transport.audio
                    x: (volumeButton.width - width) / 2
                    y: -height - 12
                }
            }

            HoverLabel {
                objectName: "pageLyricsButton"
                text: qsTr("词")
                accessibleName: GlyphNames.nameOf("geci")
                color: transport.lyricsWindow && transport.lyricsWindow.visible ? AppTheme.coverText
                                                                                : hovered ? AppTheme.coverText
                                                                                          : AppTheme.coverTextDim
                font.pixelSize: 14
                font.bold: true
                onTapped: if (transport.lyricsWindow) transport.lyricsWindow.visible = !transport.lyricsWindow.visible
            }

            DimGlyphButton {
                objectName: "pageQueueButton"
                glyph: "qrc:/image/liebiao.png"
                glyphSize: 20
                onTapped: BasicConfig.openPlayQueue()
            }
        }
    }
}
