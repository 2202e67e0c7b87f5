// The home page: the banner that plays the hot list, the featured playlists with their refresh, the hot-song grid.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import KorvelMusic

Item {
    id: page

    objectName: "HomePage"
    anchors.fill: parent

    property var catalogue: Player.recommendation
    readonly property var hotSongs: catalogue ? catalogue.topSongsQml : []
    readonly property var playlists: catalogue ? catalogue.topPlaylistsQml : []
    readonly property alias actions: actions
    readonly property alias scroller: scroller
    readonly property alias playlistGrid: playlistGrid
    readonly property alias songGrid: songGrid
    readonly property alias refreshFade: refreshFade
    // Covers start loading only after the window has shown its first frame, so that a catalogue answering fast
    // never holds that frame up.
    property bool coversShown: false

    function playHotSongs() {
        actions.playAll(hotSongs, qsTr("正在播放热门推荐"))
    }

    function refreshPlaylists() {
        if (!catalogue)
            return
        refreshFade.restart()
        catalogue.refreshTopPlaylists()
    }

    SongActions {
        id: actions
    }

    Connections {
        target: page.Window.window
        enabled: !page.coversShown
        // Emitted on this thread as each frame is prepared: the second one comes after the first was shown.
        property int preparedFrames: 0
        function onAfterAnimating() {
            if (++preparedFrames >= 2)
                page.coversShown = true
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {}

        Column {
            id: content
            x: page.width * 0.04
            width: page.width * 0.92
            spacing: 30

            Item { width: 1; height: 5 }

            Rectangle {
                id: banner
                width: parent.width
                height: 180
                radius: 16
                clip: true
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: AppTheme.bannerStart }
                    GradientStop { position: 0.5; color: AppTheme.bannerMiddle }
                    GradientStop { position: 1.0; color: AppTheme.bannerEnd }
                }

                Column {
                    x: 30
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    Text {
                        text: qsTr("每日推荐")
                        font.family: "黑体"
                        font.pixelSize: 11
                        font.bold: true
                        color: AppTheme.bannerTextSecondary
                    }
                    Text {
                        text: qsTr("发现你的专属旋律")
                        font.family: "黑体"
                        font.pixelSize: 26
                        font.bold: true
                        color: AppTheme.bannerText
                    }
                    Text {
                        width: 300
                        text: qsTr("精选音乐，为你的每一个时刻匹配最完美的声音")
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.bannerTextSecondary
                        wrapMode: Text.WordWrap
                    }
                    AccentButton {
                        objectName: "bannerPlayButton"
                        width: 100
                        height: 34
                        radius: height / 2
                        visible: !actions.togetherMode
                        idleColor: AppTheme.bannerButton
                        hoverColor: AppTheme.bannerButtonHover
                        textColor: AppTheme.bannerText
                        text: qsTr("▶ 立即播放")
                        font.pixelSize: 13
                        font.bold: true
                        onTapped: page.playHotSongs()
                    }
                }
            }

            Column {
                width: parent.width
                spacing: AppTheme.spacingMedium

                Row {
                    spacing: 10

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("↑ 精选歌单")
                        font.family: "黑体"
                        font.pixelSize: 18
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                    Item { width: 10; height: 1 }
                    CircleButton {
                        id: refreshButton
                        objectName: "refreshPlaylistsButton"
                        width: 30
                        height: 30
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "qrc:/image/shuaxin.png"
                        glyphSize: 14
                        glyphColor: AppTheme.iconDefault
                        hoverColor: AppTheme.iconButtonHover
                        onTapped: page.refreshPlaylists()

                        NumberAnimation {
                            target: refreshButton
                            property: "glyphRotation"
                            from: 0
                            to: 360
                            duration: 600
                            loops: Animation.Infinite
                            running: refreshFade.running
                            onStopped: refreshButton.glyphRotation = 0
                        }
                    }
                }

                Grid {
                    id: playlistGrid
                    width: parent.width
                    // Two cards at the smallest window; a wider one adds columns of about the same width.
                    columns: Math.max(2, Math.floor(width / 360))

                    SequentialAnimation {
                        id: refreshFade
                        NumberAnimation {
                            target: playlistGrid; property: "opacity"; to: 0; duration: 150; easing.type: Easing.InCubic
                        }
                        NumberAnimation {
                            target: playlistGrid; property: "opacity"; to: 1; duration: 300; easing.type: Easing.OutCubic
                        }
                    }

                    Repeater {
                        model: page.playlists
                        delegate: PlaylistCard {
                            coverShown: page.coversShown
                            width: playlistGrid.width / playlistGrid.columns
                            height: 100
                            onClicked: BasicConfig.openPlaylistDetail(modelData.global_collection_id,
                                                                      modelData.specialname, modelData.imgurl,
                                                                      modelData.intro)
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: AppTheme.spacingMedium

                Text {
                    text: qsTr("✦ 热门推荐")
                    font.family: "黑体"
                    font.pixelSize: 18
                    font.bold: true
                    color: AppTheme.textPrimary
                }

                Grid {
                    id: songGrid
                    width: parent.width
                    columns: Math.max(6, Math.floor(width / 130))

                    Repeater {
                        model: page.hotSongs
                        delegate: HotSongCard {
                            coverShown: page.coversShown
                            width: songGrid.width / songGrid.columns
                            height: width + 50
                            currentSonghash: actions.currentSonghash
                            onClicked: actions.pick(modelData)
                        }
                    }
                }
            }

            Item { width: 1; height: 20 }
        }
    }
}
