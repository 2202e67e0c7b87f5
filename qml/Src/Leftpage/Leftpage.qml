// The side bar: logo, the two groups of navigation entries and the update button.
import QtQuick
import "../BasicConfig"

Item {
    id: sidebar

    // Index of the selected entry; -1 selects none.
    property int currentIndex: 0
    // Text shown after "v" on the update button; empty without an updater.
    property string currentVersion: ""

    signal updateCheckRequested()

    readonly property var firstGroup: [
        { index: 0, icon: "qrc:/image/jingxuan_xuanzhong.png", label: qsTr("Vela精选"),
          url: "qrc:/Src/ComponentPage/HomePage.qml" },
        { index: 1, icon: "qrc:/image/yinle.png", label: qsTr("一起听歌"),
          url: "qrc:/Src/ComponentPage/musictogether.qml" }
    ]
    readonly property var secondGroup: [
        // Hearts kept on this computer, apart from the account's own playlist "我喜欢" on the service.
        { index: 2, icon: "qrc:/image/bendishoucang.png", label: qsTr("本地收藏"),
          url: "qrc:/Src/ComponentPage/MyfavoriteMusic.qml" },
        { index: 3, icon: "qrc:/image/shoucang.png", label: qsTr("我的歌单"),
          url: "qrc:/Src/ComponentPage/UserPlaylistPage.qml" },
        { index: 4, icon: "qrc:/image/liebiao.png", label: qsTr("播放列表"),
          url: "qrc:/Src/ComponentPage/LocalMusic.qml" },
        { index: 5, icon: "qrc:/image/zuijinbofang.png", label: qsTr("最近播放"),
          url: "qrc:/Src/ComponentPage/RecentlyPlayed.qml" }
    ]

    function select(index, pageUrl) {
        if (index === currentIndex)
            return
        currentIndex = index
        BasicConfig.pushPage(pageUrl)
    }

    Connections {
        target: BasicConfig
        function onIndexchange(index) { sidebar.currentIndex = index }
    }

    Row {
        id: logoRow
        y: 35
        height: 50
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        Item {
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter

            Image {
                anchors.centerIn: parent
                width: 36
                height: 36
                source: "qrc:/image/zavodid.png"
                sourceSize.width: 72
                sourceSize.height: 72
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Korvel音乐")
            font.family: "黑体"
            font.pixelSize: 20
            font.bold: true
            color: AppTheme.textPrimary
        }
    }

    EntryGroup {
        id: firstEntries
        anchors.top: logoRow.bottom
        anchors.topMargin: 40
        width: sidebar.width
        currentIndex: sidebar.currentIndex
        entries: sidebar.firstGroup
        onEntryChosen: (index, url) => sidebar.select(index, url)
    }

    Rectangle {
        anchors.top: firstEntries.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 1
        color: AppTheme.borderSubtle
    }

    EntryGroup {
        anchors.top: firstEntries.bottom
        anchors.topMargin: 20
        width: sidebar.width
        currentIndex: sidebar.currentIndex
        entries: sidebar.secondGroup
        onEntryChosen: (index, url) => sidebar.select(index, url)
    }

    Rectangle {
        id: updateButton
        objectName: "updateButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 32
        height: 40
        radius: 10
        color: updateMouse.containsMouse ? AppTheme.bgNavHover : AppTheme.bgSidebar
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("检查更新")
        Accessible.onPressAction: sidebar.updateCheckRequested()
        Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

        Row {
            anchors.centerIn: parent
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "\u21BB"
                font.family: "黑体"
                font.pixelSize: 16
                color: AppTheme.textMuted
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("检查更新")
                font.family: "黑体"
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "updateVersion"
                text: sidebar.currentVersion !== "" ? "v" + sidebar.currentVersion : ""
                font.family: "黑体"
                font.pixelSize: 11
                color: AppTheme.textDim
            }
        }

        MouseArea {
            id: updateMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: sidebar.updateCheckRequested()
        }
    }
}
