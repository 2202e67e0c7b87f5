// The join page: a logged-in user types or picks a room and joins it; the active rooms are listed below.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "RoomLogic.js" as RoomLogic
import KorvelMusic

Item {
    id: page

    objectName: "Add_room_window"
    anchors.fill: parent

    readonly property WebSocketClient roomClient: Player.websocket
    readonly property UserManager account: Player.userManager
    readonly property bool loggedIn: account !== null && account.isLoggedIn
    // The join controls act only while no connection is being made or exists, also during back-off.
    readonly property bool canJoin: roomClient !== null && roomClient.connectionState === 0
    readonly property bool connecting: roomClient !== null && roomClient.connectionState === 1
    property alias roomField: roomField
    property alias statusLine: statusLine
    property alias joinButton: joinButton
    property alias roomRepeater: roomRepeater

    function showStatus(text, colour) {
        statusLine.text = text
        statusLine.color = colour
        statusLine.visible = true
    }

    function join(roomId) {
        if (!roomClient || !canJoin)
            return
        roomClient.setUrl(roomId, account ? account.userid : "")
    }

    function joinTyped() {
        const roomId = roomField.text.trim()
        if (roomId === "") {
            BasicConfig.notice_error(qsTr("请输入房间号"))
            return
        }
        join(roomId)
    }

    Component.onCompleted: {
        if (roomClient)
            roomClient.fetchRoomList()
    }

    Connections {
        target: page.roomClient
        ignoreUnknownSignals: true
        function onUrlChanged(url) {
            const typed = roomField.text.trim()
            if (typed !== "" && (url.indexOf("roomid=" + typed) >= 0
                                 || url.indexOf("roomid=" + encodeURIComponent(typed)) >= 0)) {
                page.showStatus(qsTr("正在连接..."), AppTheme.infoColor)
                page.roomClient.connectToServer()
            }
        }
        function onConnectionStateChanged(state) {
            if (state === 1)
                page.showStatus(qsTr("正在连接服务器..."), AppTheme.infoColor)
            else if (state === 2)
                page.showStatus(qsTr("已连接！正在同步房间数据..."), AppTheme.successColor)
            else if (state === 3)
                page.showStatus(qsTr("连接断开，正在重连..."), AppTheme.warningColor)
        }
        function onConnectFail() { page.showStatus(qsTr("连接失败，请检查网络或稍后重试"), AppTheme.errorColor) }
        function onErrorOccurred(error) { page.showStatus(error, AppTheme.errorColor) }
    }

    Connections {
        target: BasicConfig
        function onBkanAreaClicked() { roomField.innerEnd = 1 }
    }

    Loader {
        id: loginPopup
        source: "qrc:/Src/ComponentPage/LoginPage.qml"
        active: !page.loggedIn
    }

    // Not logged in: one card that leads to the login popup.
    Rectangle {
        visible: !page.loggedIn
        width: 400
        height: 220
        radius: 20
        color: AppTheme.bgRoomCard
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.25

        Column {
            anchors.centerIn: parent
            spacing: 16

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("请先登录Vela账号")
                font.family: "黑体"
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("登录后即可加入房间，与其他人一起听歌")
                font.family: "黑体"
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
            AccentButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 180
                height: 46
                radius: 23
                text: qsTr("去登录")
                font.pixelSize: 16
                onTapped: {
                    const login = loginPopup.item as LoginPage
                    if (login)
                        login.open()
                }
            }
        }
    }

    Flickable {
        visible: page.loggedIn
        anchors.fill: parent
        contentHeight: column.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: 500
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: page.height * 0.06
            spacing: 20

            Rectangle {
                width: 500
                height: joinColumn.height + 60
                radius: 20
                color: AppTheme.bgRoomCard

                Column {
                    id: joinColumn
                    width: 400
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 25
                    spacing: 18

                    Text {
                        text: qsTr("加入房间，一起嗨歌吧！")
                        font.family: "黑体"
                        font.pixelSize: 20
                        color: AppTheme.textPrimary
                    }

                    Rectangle {
                        width: 400
                        height: 56
                        radius: 12
                        color: AppTheme.bgInput
                        border.width: 1
                        border.color: AppTheme.borderSubtle
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 12
                            spacing: 12
                            RoundAvatar {
                                width: 36
                                height: 36
                                url: page.account ? page.account.avatarUrl : ""
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    text: page.account ? page.account.nickname : ""
                                    textFormat: Text.PlainText
                                    font.family: "黑体"
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: AppTheme.textPrimary
                                    width: 320
                                    elide: Text.ElideRight
                                }
                                Text {
                                    text: qsTr("将以该账号加入房间")
                                    font.family: "黑体"
                                    font.pixelSize: 11
                                    color: AppTheme.textMuted
                                }
                            }
                        }
                    }

                    TextField {
                        id: roomField
                        objectName: "roomField"
                        // Where the inner gradient's end colour stands: at its start once the field is pressed, until a
                        // press elsewhere.
                        property real innerEnd: 1
                        width: 400
                        height: 50
                        enabled: page.canJoin
                        horizontalAlignment: TextInput.AlignHCenter
                        font.pixelSize: 14
                        leftPadding: 15
                        color: AppTheme.textPrimary
                        placeholderText: qsTr("输入要加入的房间号，若无该房间将新建一个房间")
                        placeholderTextColor: AppTheme.textPlaceholder
                        maximumLength: 64
                        onPressed: innerEnd = 0
                        onAccepted: page.joinTyped()
                        background: Rectangle {
                            radius: 20
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: AppTheme.roomOuterStart }
                                GradientStop { position: 1; color: AppTheme.roomOuterEnd }
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 1
                                radius: 19
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: AppTheme.roomInnerStart }
                                    GradientStop { position: roomField.innerEnd; color: AppTheme.roomInnerEnd }
                                }
                            }
                        }
                    }

                    Text {
                        id: statusLine
                        objectName: "statusLine"
                        visible: false
                        width: 400
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font.family: "黑体"
                        font.pixelSize: 13
                    }

                    AccentButton {
                        id: joinButton
                        objectName: "joinButton"
                        width: 180
                        height: 50
                        radius: 13
                        anchors.horizontalCenter: parent.horizontalCenter
                        opacity: page.connecting ? 0.6 : 1.0
                        Behavior on opacity { NumberAnimation { duration: 200 } }
                        text: page.connecting ? qsTr("连接中...") : qsTr("开始一起听！")
                        font.pixelSize: 16
                        textColor: AppTheme.textPrimary
                        onTapped: page.joinTyped()
                    }
                }
            }

            Column {
                width: 500
                spacing: 10

                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("当前活跃房间")
                        font.family: "黑体"
                        font.pixelSize: 16
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                    CircleButton {
                        width: 28
                        height: 28
                        glyph: "qrc:/image/shuaxin.png"
                        glyphSize: 12
                        glyphColor: AppTheme.iconDefault
                        hoverColor: AppTheme.iconButtonHover
                        onTapped: if (page.roomClient) page.roomClient.fetchRoomList()
                    }
                }

                Text {
                    visible: roomRepeater.count === 0
                    text: qsTr("暂无活跃房间，输入房间号创建一个吧")
                    font.family: "黑体"
                    font.pixelSize: 13
                    color: AppTheme.textMuted
                }

                Repeater {
                    id: roomRepeater
                    model: page.roomClient ? page.roomClient.roomList : []

                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        readonly property string roomId: modelData.room_id ? String(modelData.room_id) : ""
                        width: 500
                        height: 56
                        radius: 12
                        color: cardArea.containsMouse ? AppTheme.bgCard : AppTheme.bgRoomCard
                        Behavior on color { ColorAnimation { duration: 150 } }

                        MouseArea {
                            id: cardArea
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("房间 %1").arg(card.roomId)
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: if (page.canJoin) roomField.text = card.roomId
                        }

                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 84
                            spacing: 12

                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 36
                                height: 36
                                radius: 18
                                color: AppTheme.accentDim
                                Text {
                                    anchors.centerIn: parent
                                    text: RoomLogic.roomInitial(card.roomId)
                                    textFormat: Text.PlainText
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: AppTheme.accent
                                }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 260
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: qsTr("房间 %1").arg(card.roomId)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: "黑体"
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: AppTheme.textPrimary
                                }
                                Text {
                                    width: parent.width
                                    text: RoomLogic.roomSongLine(card.modelData)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: "黑体"
                                    font.pixelSize: 11
                                    color: AppTheme.textMuted
                                }
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                height: 24
                                radius: 12
                                width: badgeText.implicitWidth + 16
                                color: AppTheme.accentDim
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: qsTr("%1人在线").arg(card.modelData.member_count)
                                    textFormat: Text.PlainText
                                    font.family: "黑体"
                                    font.pixelSize: 11
                                    color: AppTheme.accent
                                }
                            }
                        }

                        AccentButton {
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 60
                            height: 28
                            radius: 14
                            text: qsTr("加入")
                            font.pixelSize: 12
                            onTapped: {
                                if (!page.canJoin)
                                    return
                                roomField.text = card.roomId
                                page.join(card.roomId)
                            }
                        }
                    }
                }
            }
        }
    }
}
