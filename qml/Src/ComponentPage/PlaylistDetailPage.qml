// The playlist detail page: cover, name and introduction of the playlist BasicConfig names, play-all and its tracks.
// The shared track list may still hold another playlist's tracks: until it holds this one's, the page shows it as
// loading and offers nothing to play.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "../BasicConfig/SongText.js" as SongText
import KorvelMusic

Item {
    id: page

    objectName: "PlaylistDetailPage"
    anchors.fill: parent

    property var catalogue: Player.recommendation
    readonly property string playlistId: BasicConfig.playlistDetailId
    readonly property bool tracksReady: catalogue !== null && playlistId !== ""
                                        && catalogue.playlistTracksId === playlistId
    readonly property var tracks: tracksReady ? catalogue.playlistTracksQml : []
    property bool failed: false
    // The playlist this page has asked for: creation and the first value of playlistId must not ask twice.
    property string requestedId: ""
    readonly property alias actions: actions
    readonly property alias trackList: trackList

    function fetchTracks() {
        if (!catalogue || playlistId === "" || playlistId === requestedId)
            return
        failed = false
        requestedId = playlistId
        catalogue.fetchPlaylistTracks(playlistId)
    }

    function playAll() {
        if (tracksReady)
            actions.playAll(tracks, qsTr("正在播放: %1").arg(BasicConfig.playlistDetailName))
    }

    Component.onCompleted: fetchTracks()
    onPlaylistIdChanged: fetchTracks()

    Connections {
        target: page.catalogue
        function onPlaylistTracksFailed(globalCollectionId) {
            if (globalCollectionId === page.playlistId)
                page.failed = true
        }
    }

    SongActions {
        id: actions
    }

    Item {
        id: header
        width: parent.width
        height: 150

        Row {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 30
            anchors.topMargin: 10
            spacing: 15

            CircleButton {
                objectName: "backButton"
                width: 36
                height: 36
                anchors.verticalCenter: parent.verticalCenter
                glyph: "qrc:/image/left_line.png"
                glyphSize: 18
                glyphColor: AppTheme.textPrimary
                hoverColor: AppTheme.bgCard
                onTapped: BasicConfig.goBack()
            }

            RoundCover {
                width: 110
                height: 110
                anchors.verticalCenter: parent.verticalCenter
                radius: 12
                source: BasicConfig.playlistDetailCover
                sourceSize: Qt.size(220, 220)
            }

            Column {
                width: parent.width - 211
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Text {
                    objectName: "playlistName"
                    width: parent.width
                    text: BasicConfig.playlistDetailName
                    font.family: "黑体"
                    font.pixelSize: 20
                    font.bold: true
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    height: 40
                    text: BasicConfig.playlistDetailIntro
                    font.family: "黑体"
                    font.pixelSize: 12
                    color: AppTheme.textMuted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AccentButton {
                    objectName: "playAllButton"
                    width: 100
                    height: 32
                    radius: height / 2
                    visible: !actions.togetherMode
                    active: page.tracks.length > 0
                    text: qsTr("▶ 播放全部")
                    font.pixelSize: 12
                    font.bold: true
                    onTapped: page.playAll()
                }
            }
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 60
        height: 1
        color: AppTheme.bgNavHover
    }

    ListView {
        id: trackList
        anchors.fill: parent
        anchors.topMargin: 170
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: page.tracks
        // Rows scrolled out are reused for the rows scrolled in instead of being made anew.
        reuseItems: true
        ScrollBar.vertical: PageScrollBar {}
        // Room after the last track.
        bottomMargin: 20

        delegate: SongRow {
            required property var modelData
            required property int index

            objectName: "trackRow" + index
            x: 30
            width: trackList.width - 60
            height: 55
            radius: 8
            song: SongText.songRecord(modelData)
            position: index
            current: song.songhash !== "" && song.songhash === page.actions.currentSonghash
            togetherMode: page.actions.togetherMode
            loved: page.actions.lovedHashes.indexOf(modelData.songhash) >= 0
            windowWidth: page.Window.width
            hoverColor: AppTheme.bgCard
            colorDuration: 100
            currentRowMarked: false
            groupX: 10
            groupSpacing: 12
            numberWidth: 30
            numberCentred: true
            numberText: current ? "♪" : String(index + 1)
            numberPixelSize: 13
            numberColor: current ? AppTheme.accentPlaying : AppTheme.textMuted
            marksCurrent: false
            coverRadius: 6
            // Leaves room for the action buttons inside the row.
            titleWidth: width - 312
            textSpacing: 2
            singerFollowsCurrent: false
            labelledActions: true
            actionsOnCurrent: true
            offersPlayNext: true
            actionsGap: 12
            actionSpacing: 6
            actionButtonSize: 26
            actionGlyphSize: 14
            showsAlbum: false
            durationX: textEnd + 12
            durationPixelSize: 11
            durationHidesWhileHovered: true
            onPlayTapped: page.actions.playNow(modelData)
            onPlayNextTapped: page.actions.playNext(modelData)
            onAddToRoomTapped: page.actions.addToRoom(modelData)
            onLoveTapped: page.actions.toggleLove(modelData)
        }
    }

    Text {
        objectName: "tracksNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 170 + 40
        visible: !page.tracksReady || page.tracks.length === 0
        text: page.failed ? qsTr("歌单加载失败") : (page.tracksReady ? qsTr("歌单暂无歌曲") : qsTr("正在加载歌单..."))
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.textMuted
    }
}
