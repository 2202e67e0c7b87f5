// One hot song on the home page: square cover with the playing marker or the play glyph, title and singer.
import QtQuick
import "../BasicConfig"
import "../Bottompage"

Item {
    id: cell

    required property var modelData
    required property int index
    // The hash of the song that plays now; the card of that song stays marked.
    required property string currentSonghash
    // The page lets covers load once the window has shown its first frame.
    property bool coverShown: true
    readonly property bool hovered: pointer.containsMouse
    readonly property bool playing: modelData.songhash !== "" && modelData.songhash === currentSonghash

    signal clicked()
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("播放 %1 - %2").arg(modelData.songname).arg(modelData.singername)
    Accessible.onPressAction: cell.clicked()

    objectName: "hotSongCard" + index

    Rectangle {
        id: card
        width: cell.width - 6
        height: cell.height - 6
        anchors.centerIn: parent
        radius: 12
        color: cell.hovered ? AppTheme.bgCard : AppTheme.transparentOf(AppTheme.bgCard)
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        Column {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 6

            Item {
                id: coverBox
                width: parent.width
                height: width
                // The picture is made at the size it is drawn in the screen's pixels (30 of them on the page), in
                // steps of 32 so that a window being resized does not fetch every cover again at each pixel.
                readonly property int pictureSide: Math.ceil(width * Screen.devicePixelRatio / 32) * 32

                RoundCover {
                    anchors.fill: parent
                    radius: 10
                    objectName: "cover"
                    source: cell.coverShown ? cell.modelData.union_cover : ""
                    sourceSize: Qt.size(coverBox.pictureSide, coverBox.pictureSide)
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#40000000"
                    visible: cell.hovered || cell.playing

                    PlayingMarker {
                        objectName: "playingMarker"
                        width: 32
                        height: 32
                        anchors.centerIn: parent
                        shown: cell.playing
                    }

                    TintedIcon {
                        width: 32
                        height: 32
                        anchors.centerIn: parent
                        visible: cell.hovered && !cell.playing
                        source: "qrc:/image/playnow.png"
                        color: "#FFFFFF"
                    }
                }
            }

            Text {
                objectName: "songTitle"
                width: parent.width
                text: cell.modelData.songname
                font.family: "黑体"
                font.pixelSize: 12
                color: cell.playing ? AppTheme.accentPlaying : AppTheme.textPrimary
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Text {
                width: parent.width
                text: cell.modelData.singername
                font.family: "黑体"
                font.pixelSize: 11
                color: AppTheme.textMuted
                elide: Text.ElideRight
            }
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: cell.clicked()
        }
    }
}
