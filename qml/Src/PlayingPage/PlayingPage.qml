import QtQuick
import QtQuick.Window
import "../BasicConfig"
import "../Bottompage"
import "../Bottompage/PlayerLogic.js" as Logic
import "../ComponentPage/SongMemory.js" as SongMemory
import "../BasicConfig/Contrast.js" as Contrast
import KorvelMusic

// The full-window playing page: the current song over its own blurred cover, the spinning disc in the accent glow,
// the synchronised lyric list and a transport bar of its own. It acts on the local player in every mode.
Item {
    id: page

    property var player: Player.playlistmanager
    property var hostWindow: Window.window

    readonly property bool playing: player !== null && !player.isPaused
    readonly property bool windowShown: hostWindow ? hostWindow.visible : false
    readonly property string coverUrl: Logic.coverSource(player)
    // "#RRGGBB" as the cover's colour; whatever else the program gives counts as the default accent.
    readonly property string accent: Logic.accentText(player ? player.dominantColor : "")
    readonly property int currentLine: shown.lyricsindex
    readonly property alias discAngle: discSpin.angle
    readonly property alias lyricList: lyricList
    readonly property real windowWidth: hostWindow ? hostWindow.width : width
    readonly property real windowHeight: hostWindow ? hostWindow.height : height
    readonly property bool maximized: hostWindow ? hostWindow.visibility === Window.Maximized : false

    function toggleOpen() {
        if (hostWindow)
            hostWindow.lyricsOpened = !hostWindow.lyricsOpened;
    }

    // The main window's own maximise and restore also set its panel radii.
    function toggleMaximized() {
        if (!hostWindow)
            return;
        if (maximized)
            hostWindow.restore();
        else
            hostWindow.maximise();
    }

    // Turns only while the page is up: below the window nobody sees it.
    CoverSpin {
        id: discSpin
        turnDuration: 15000
        framesPerSecond: 12
        spinning: page.playing && page.windowShown && page.visible
        onStepped: shown.take()
    }

    // While playing, position and lyrics move in the frames of the turn; they stand still while the page is down.
    PlayerSample {
        id: shown
        player: page.player
        live: !page.playing
    }

    // The page's own colour, until the background picture (which has it beneath the blur) is ready.
    Rectangle {
        anchors.fill: parent
        color: AppTheme.coverPage
        radius: 20
        visible: background.status !== Image.Ready
    }

    BlurredCover {
        id: background
        objectName: "blurredCover"
        anchors.fill: parent
        source: page.coverUrl
    }

    DiscGlow {
        objectName: "discGlow"
        x: discColumn.x + discArea.x + (discArea.width - width) / 2
        y: discColumn.y + discArea.y + (discArea.height - height) / 2
        accent: page.accent
    }

    // Besides moving the window, it keeps presses on blank parts of the page from reaching the window beneath.
    WindowDragArea {
        anchors.fill: parent
        targetWindow: page.hostWindow
        onRestoredFromMaximised: page.hostWindow.panelRadius = 20
    }

    CircleButton {
        objectName: "collapseButton"
        x: 0.03 * page.windowWidth
        y: 0.03 * page.windowHeight
        width: 32
        height: 32
        hoverColor: AppTheme.coverButtonHover
        glyph: "qrc:/image/left_line.png"
        glyphSize: 16
        glyphColor: AppTheme.coverText
        glyphRotation: -90
        onTapped: page.toggleOpen()
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 0.03 * page.windowWidth
        y: 0.03 * page.windowHeight
        spacing: 8

        CircleButton {
            width: 28
            height: 28
            hoverColor: AppTheme.coverButtonHover
            glyph: "qrc:/image/minus_line.png"
            glyphSize: 14
            glyphColor: AppTheme.coverText
            onTapped: if (page.hostWindow) page.hostWindow.showMinimized()
        }

        CircleButton {
            width: 28
            height: 28
            hoverColor: AppTheme.coverButtonHover
            glyph: page.maximized ? "qrc:/image/fullscreen-exit_line.png" : "qrc:/image/fullscreen_line.png"
            glyphSize: 14
            glyphColor: AppTheme.coverText
            onTapped: page.toggleMaximized()
        }

        CircleButton {
            width: 28
            height: 28
            hoverColor: AppTheme.coverCloseHover
            glyph: "qrc:/image/close-circle_line.png"
            glyphSize: 14
            glyphColor: AppTheme.coverText
            onTapped: if (page.hostWindow) page.hostWindow.close()
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        spacing: 16

        Repeater {
            model: [
                { text: qsTr("歌曲"), current: true },
                { text: "·", current: false },
                { text: qsTr("评论"), current: false },
                { text: "·", current: false },
                { text: qsTr("相关"), current: false }
            ]

            Text {
                required property var modelData
                text: modelData.text
                color: modelData.current ? AppTheme.coverText : AppTheme.coverTextDim
                font.family: "黑体"
                font.pixelSize: 20
                font.bold: modelData.current
            }
        }
    }

    Column {
        id: discColumn
        x: 0.08 * page.width
        y: 0.12 * page.height
        width: 0.3 * page.width
        spacing: 8

        Text {
            objectName: "pageTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: Logic.shownText(page.player, page.player ? page.player.currentTitle : "", qsTr("默认歌曲"), "........")
            font.family: "黑体"
            font.pixelSize: 20
            font.bold: true
            color: AppTheme.coverText
        }

        Text {
            objectName: "pageSinger"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: Logic.shownText(page.player, page.player ? page.player.currentsingername : "", qsTr("默认歌手"), ".....")
            font.family: "黑体"
            font.pixelSize: 16
            color: AppTheme.coverTextSecondary
        }

        Item {
            width: 1
            height: 20
        }

        Item {
            id: discArea
            anchors.horizontalCenter: parent.horizontalCenter
            width: 340
            height: 340

            RoundCover {
                objectName: "disc"
                anchors.fill: parent
                source: page.coverUrl
                rotation: discSpin.angle
            }
        }

        Item {
            width: 1
            height: 16
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40

            CircleButton {
                objectName: "heartButton"
                readonly property bool loved: page.player && page.player.favourites
                                              ? SongMemory.isLoved(page.player.favourites.hashes,
                                                                   page.player.currentSonghash)
                                              : false
                width: 40
                height: 40
                hoverColor: AppTheme.coverButtonHover
                glyph: loved ? "qrc:/image/loved.png" : "qrc:/image/shoucang.png"
                glyphSize: 22
                glyphColor: hovered || loved ? AppTheme.coverLoved : AppTheme.coverText
                onTapped: if (page.player) page.player.toggleCurrentFavourite()
            }

            CircleButton {
                objectName: "pageDownloadButton"
                width: 40
                height: 40
                hoverColor: AppTheme.coverButtonHover
                glyph: "qrc:/image/xiazai.png"
                glyphSize: 22
                glyphColor: hovered ? AppTheme.coverHighlight : AppTheme.coverText
                onTapped: Player.songSaver.saveCurrentSong()
            }
        }
    }

    LyricList {
        id: lyricList
        objectName: "lyricList"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: 0.15 * page.width
        width: 0.3 * page.width
        y: 160
        height: page.height - 160 - 0.2 * page.windowHeight
        model: page.player ? page.player.m_lyrics : []
        currentLine: page.currentLine
        charIndex: shown.lyricCharIndex
        charProgress: shown.lyricCharProgress
        // Readable over the blurred cover it takes its colour from.
        accent: Contrast.coverSweep(Qt.color(page.accent))
    }

    LyricOffsetControls {
        objectName: "lyricOffsetControls"
        anchors.horizontalCenter: lyricList.horizontalCenter
        anchors.top: lyricList.bottom
        anchors.topMargin: 12
        player: page.player
        keysActive: page.hostWindow ? page.hostWindow.lyricsOpened === true : false
    }

    TransportBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottomMargin: 50
        height: 50
        player: page.player
        position: shown
    }
}
