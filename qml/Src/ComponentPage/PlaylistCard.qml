// One featured playlist on the home page: cover, name, introduction, play count and tag.
import QtQuick
import "../BasicConfig"
import "../Bottompage"
import "CatalogueText.js" as CatalogueText

Item {
    id: cell

    required property var modelData
    required property int index
    // The page lets covers load once the window has shown its first frame.
    property bool coverShown: true
    readonly property bool hovered: pointer.containsMouse

    signal clicked()

    objectName: "playlistCard" + index
    Accessible.role: Accessible.Button
    Accessible.name: modelData.specialname || ""
    Accessible.onPressAction: cell.clicked()

    Rectangle {
        id: card
        width: cell.width - 10
        height: cell.height - 10
        anchors.centerIn: parent
        radius: 12
        color: cell.hovered ? AppTheme.bgCard : AppTheme.transparentOf(AppTheme.bgCard)
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 12

            RoundCover {
                width: 80
                height: 80
                anchors.verticalCenter: parent.verticalCenter
                radius: 10
                objectName: "cover"
                source: cell.coverShown ? cell.modelData.imgurl : ""
                sourceSize: Qt.size(80 * Screen.devicePixelRatio, 80 * Screen.devicePixelRatio)
            }

            Column {
                width: card.width - 104
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    objectName: "playlistName"
                    width: parent.width
                    text: cell.modelData.specialname
                    font.family: "黑体"
                    font.pixelSize: 13
                    font.bold: true
                    color: AppTheme.textPrimary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                Text {
                    width: parent.width
                    height: 32
                    text: cell.modelData.intro
                    font.family: "黑体"
                    font.pixelSize: 11
                    color: AppTheme.textMuted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Row {
                    spacing: 8

                    Text {
                        objectName: "playCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: CatalogueText.playCountText(cell.modelData.play_count)
                        font.family: "黑体"
                        font.pixelSize: 10
                        color: AppTheme.textMuted
                    }

                    Rectangle {
                        objectName: "tagChip"
                        visible: tagText.text !== ""
                        width: tagText.implicitWidth + 10
                        height: 16
                        radius: 8
                        color: AppTheme.bgNavHover

                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: cell.modelData.tags ? cell.modelData.tags : ""
                            font.family: "黑体"
                            font.pixelSize: 10
                            color: AppTheme.textMuted
                        }
                    }
                }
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
