// The head of a song list page: title and count, the play-all button with the page's other buttons beside it, and
// the filter box on the right.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"

Item {
    id: header

    required property string title
    required property int count
    required property real windowWidth
    property alias filterPlaceholder: filterField.placeholderText
    readonly property alias filterText: filterField.text
    readonly property alias filterField: filterField
    // Buttons after the play-all button.
    default property alias buttons: buttonRow.data
    property bool offersPlayAll: true
    // Where the listed songs are kept, when the title alone does not say it.
    property string where: ""

    signal playAllTapped()

    implicitHeight: buttonRow.y + buttonRow.height

    Text {
        id: titleText
        objectName: "pageTitle"
        x: header.windowWidth * 0.03
        y: 25
        text: header.title
        font.family: "黑体"
        font.pixelSize: 24
        font.bold: true
        color: AppTheme.textPrimary
    }

    Text {
        id: songCountText
        objectName: "songCount"
        anchors.left: titleText.right
        anchors.leftMargin: 10
        anchors.baseline: titleText.baseline
        text: qsTr("共%1首").arg(header.count)
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.textDim
    }

    Text {
        objectName: "pageWhere"
        visible: header.where !== ""
        anchors.left: songCountText.right
        anchors.leftMargin: 12
        anchors.baseline: titleText.baseline
        text: header.where
        font.family: "黑体"
        font.pixelSize: 13
        color: AppTheme.textSecondary
    }

    Row {
        id: buttonRow
        anchors.left: titleText.left
        anchors.top: titleText.bottom
        anchors.topMargin: 25
        spacing: 12

        Rectangle {
            objectName: "playAllButton"
            visible: header.offersPlayAll
            width: 100
            height: 35
            radius: 17
            color: playAllMouse.containsMouse ? AppTheme.accentHover : AppTheme.accent
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            Row {
                anchors.centerIn: parent
                spacing: 5

                TintedIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "qrc:/image/play.png"
                    color: AppTheme.textOnAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("播放全部")
                    font.family: "黑体"
                    font.pixelSize: 14
                    color: AppTheme.textOnAccent
                }
            }

            MouseArea {
                id: playAllMouse
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("播放全部")
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: header.playAllTapped()
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: header.windowWidth * 0.10
        anchors.verticalCenter: buttonRow.verticalCenter
        width: 200
        height: 34
        radius: 17
        color: AppTheme.bgInput
        border.width: 1
        border.color: AppTheme.borderDefault

        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8

            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: "qrc:/image/search_line.png"
                color: AppTheme.iconSearch
            }
            TextField {
                id: filterField
                objectName: "filterField"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 14 - parent.spacing
                placeholderTextColor: AppTheme.textPlaceholder
                color: AppTheme.textPrimary
                font.family: "黑体"
                font.pixelSize: 13
                leftPadding: 0
                rightPadding: 0
                background: null
            }
        }
    }
}
