// The room page: members, chat and room activity, and the room's song list in a drawer on the right.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "RoomLogic.js" as RoomLogic
import "SongMemory.js" as SongMemory
import KorvelMusic

Item {
    id: page

    objectName: "Togethermusicmain"
    anchors.fill: parent
    clip: true

    readonly property WebSocketClient roomClient: Player.websocket
    readonly property PlaylistManager player: Player.playlistmanager
    property var members: []
    property int memberCount: 0
    property bool drawerOpen: true
    property alias messageList: messageList
    property alias chatField: chatField
    property alias banner: banner
    property alias leaveDialog: leaveDialog
    property alias songList: songList

    // The small round buttons of the song drawer.
    component RoomButton: CircleButton {
        glyphSize: 12
        glyphColor: AppTheme.textSecondary
        hoverColor: AppTheme.iconButtonHover
    }

    function scrollToEndLater() {
        scrollLater.start()
    }

    // On a later turn of the event loop, once for everything that arrived meanwhile. The rows made at the end can be
    // taller than the list guessed, which moves the end: it goes there again until it stays.
    Timer {
        id: scrollLater
        interval: 0
        onTriggered: {
            messageList.positionViewAtEnd()
            for (let i = 0; i < 5 && !messageList.atYEnd; ++i)
                messageList.positionViewAtEnd()
        }
    }

    function sendChat() {
        const text = chatField.text.trim()
        if (text === "" || !roomClient)
            return
        roomClient.sendChatMessage(text)
        chatField.text = ""
        scrollToEndLater()
    }

    Component.onCompleted: {
        if (roomClient && roomClient.connected)
            roomClient.requestClientList()
        scrollToEndLater()
    }

    Connections {
        target: page.roomClient
        ignoreUnknownSignals: true
        function onConnectionStateChanged(state) {
            if (state === 3) {
                banner.text = qsTr("连接断开，正在尝试重连...")
                banner.shown = true
            } else if (state === 2) {
                banner.shown = false
            }
        }
        function onConnectFail() {
            banner.text = qsTr("连接失败，请检查网络后重新加入房间")
            banner.shown = true
        }
        function onClientListUpdated(json) {
            if (!json.client_list)
                return
            page.members = json.client_list
            page.memberCount = json.client_list.length
        }
        function onChatMessageReceived() { page.scrollToEndLater() }
    }

    Rectangle {
        id: banner
        property bool shown: false
        property alias text: bannerText.text
        anchors.top: parent.top
        width: parent.width
        height: shown ? 36 : 0
        clip: true
        color: AppTheme.warningSurface
        Behavior on height { NumberAnimation { duration: 200 } }
        Text {
            id: bannerText
            anchors.centerIn: parent
            font.family: "黑体"
            font.pixelSize: 13
            color: AppTheme.warningColor
        }
    }

    Item {
        id: topBar
        anchors.top: banner.bottom
        width: parent.width
        height: 52

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("房间 %1").arg(page.roomClient ? page.roomClient.Roomid : "")
                textFormat: Text.PlainText
                font.family: "黑体"
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.textPrimary
                width: Math.min(implicitWidth, 360)
                elide: Text.ElideRight
            }

            Rectangle {
                id: onlineBadge
                anchors.verticalCenter: parent.verticalCenter
                height: 26
                radius: 13
                width: badgeRow.implicitWidth + 20
                color: AppTheme.accentDim
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: AppTheme.successColor
                    }
                    Text {
                        text: qsTr("%1 人在线").arg(page.memberCount)
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.accent
                    }
                }
                MouseArea {
                    id: badgeArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }
        }

        Rectangle {
            id: leaveButton
            objectName: "leaveButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 90
            height: 34
            radius: 17
            color: leaveArea.containsMouse ? AppTheme.errorSurface : "transparent"
            border.width: 1
            border.color: leaveArea.containsMouse ? AppTheme.errorColor : AppTheme.borderDefault
            Behavior on color { ColorAnimation { duration: 150 } }
            Text {
                anchors.centerIn: parent
                text: qsTr("离开房间")
                font.family: "黑体"
                font.pixelSize: 13
                color: leaveArea.containsMouse ? AppTheme.errorColor : AppTheme.textMuted
            }
            MouseArea {
                id: leaveArea
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("离开房间")
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: leaveDialog.open()
            }
        }
    }

    // The members, while the pointer is over the online badge.
    Rectangle {
        visible: badgeArea.containsMouse
        z: 5
        x: 20 + onlineBadge.x
        y: topBar.y + onlineBadge.y + onlineBadge.height + 6
        width: 200
        height: Math.min(page.members.length * 38 + 64, 280)
        radius: 10
        color: AppTheme.bgOverlay
        border.width: 1
        border.color: AppTheme.dialogBorder

        Column {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            Text {
                text: qsTr("在线用户")
                font.family: "黑体"
                font.pixelSize: 13
                font.bold: true
                color: AppTheme.textPrimary
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.borderSubtle
            }
            ListView {
                width: parent.width
                height: parent.height - 40
                clip: true
                spacing: 4
                model: page.members
                delegate: Row {
                    id: member
                    required property var modelData
                    height: 32
                    spacing: 8
                    RoundAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        url: member.modelData.avatar_url ? member.modelData.avatar_url : ""
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 130
                        text: RoomLogic.memberName(member.modelData)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.textSecondary
                    }
                }
            }
        }
    }

    ListView {
        id: messageList
        objectName: "messageList"
        anchors.top: topBar.bottom
        anchors.bottom: inputBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        // Beside the open song drawer rather than under it, so that no line is hidden.
        anchors.rightMargin: page.drawerOpen ? 400 : 46
        Behavior on anchors.rightMargin { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
        spacing: 6
        clip: true
        // Whether the list showed its end just before the messages were replaced: the new model resets the view,
        // so this is recorded first.
        property bool wasAtEnd: true
        model: page.roomClient ? page.roomClient.messages : []
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: entryItem
            required property var modelData
            readonly property bool isChat: modelData.type === "chat"
            width: messageList.width
            height: isChat ? chatRow.height + 8 : activityRow.height + 6

            Row {
                id: activityRow
                visible: !entryItem.isChat
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                RoundAvatar {
                    width: 18
                    height: 18
                    url: entryItem.modelData.avatar_url ? entryItem.modelData.avatar_url : ""
                }
                Text {
                    width: Math.min(implicitWidth, Math.min(messageList.width - 60, 360))
                    text: entryItem.isChat ? "" : RoomLogic.activityText(entryItem.modelData)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "黑体"
                    font.pixelSize: 12
                    color: AppTheme.textSecondary
                }
            }

            Row {
                id: chatRow
                visible: entryItem.isChat
                spacing: 8
                RoundAvatar {
                    width: 28
                    height: 28
                    url: entryItem.modelData.avatarUrl ? entryItem.modelData.avatarUrl : ""
                }
                Column {
                    spacing: 2
                    Row {
                        spacing: 6
                        Text {
                            text: RoomLogic.chatName(entryItem.modelData)
                            textFormat: Text.PlainText
                            font.family: "黑体"
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: AppTheme.accent
                        }
                        Text {
                            visible: entryItem.modelData.time > 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: RoomLogic.clockTime(entryItem.modelData.time)
                            textFormat: Text.PlainText
                            font.pixelSize: 10
                            color: AppTheme.textDim
                        }
                    }
                    Text {
                        width: Math.min(implicitWidth, Math.min(messageList.width - 60, 400))
                        text: entryItem.isChat && entryItem.modelData.message ? entryItem.modelData.message : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "黑体"
                        font.pixelSize: 13
                        color: AppTheme.textSecondary
                    }
                }
            }
        }
    }

    Connections {
        target: page.roomClient
        ignoreUnknownSignals: true
        function onMessagesUpdated() {
            messageList.wasAtEnd = messageList.count === 0 || messageList.atYEnd
            messageList.model = page.roomClient.messages
        }
        function onRoomActionsReceived() {
            if (messageList.wasAtEnd)
                page.scrollToEndLater()
        }
    }

    Item {
        id: inputBar
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        anchors.topMargin: 0
        height: 54

        TextField {
            id: chatField
            objectName: "chatField"
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            height: 36
            leftPadding: 14
            font.pixelSize: 13
            color: AppTheme.textPrimary
            placeholderText: qsTr("说点什么...")
            placeholderTextColor: AppTheme.textPlaceholder
            maximumLength: 500
            onAccepted: page.sendChat()
            background: Rectangle {
                radius: 18
                color: AppTheme.bgInput
                border.width: 1
                border.color: chatField.activeFocus ? AppTheme.borderFocus : AppTheme.borderSubtle
            }
        }

        AccentButton {
            id: sendButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 70
            height: 36
            radius: 18
            text: qsTr("发送")
            font.pixelSize: 13
            onTapped: page.sendChat()
        }
    }

    // The room's song list, in a drawer that slides out from the right edge.
    Item {
        id: drawer
        z: 2
        anchors.top: topBar.bottom
        anchors.bottom: inputBar.top
        width: 380
        x: page.drawerOpen ? page.width - 380 : page.width - 26
        Behavior on x { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }

        Rectangle {
            id: drawerTab
            width: 22
            height: 56
            radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: tabArea.containsMouse ? AppTheme.bgCard : AppTheme.bgInput
            Text {
                anchors.centerIn: parent
                text: page.drawerOpen ? "›" : "‹"
                font.pixelSize: 18
                font.bold: true
                color: AppTheme.textSecondary
            }
            MouseArea {
                id: tabArea
                Accessible.role: Accessible.Button
                Accessible.name: page.drawerOpen ? qsTr("收起房间歌单") : qsTr("展开房间歌单")
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: page.drawerOpen = !page.drawerOpen
            }
        }

        Rectangle {
            id: panel
            x: drawerTab.width + 2
            width: 356
            height: parent.height
            radius: 10
            color: AppTheme.bgOverlay
            border.width: 1
            border.color: AppTheme.dialogBorder

            Column {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10

                Row {
                    spacing: 8
                    height: 26
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("播放列表")
                        font.family: "黑体"
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("%1首").arg(page.player ? page.player.togetherplaylist.length : 0)
                        font.family: "黑体"
                        font.pixelSize: 12
                        color: AppTheme.textDim
                    }
                    Item { width: 8; height: 1 }
                    RoomButton {
                        objectName: "roomPlayButton"
                        width: 26
                        height: 26
                        glyph: page.player && !page.player.isPaused ? "qrc:/image/paused.png" : "qrc:/image/play.png"
                        onTapped: if (page.player && page.player.transport.inRoom) page.player.transport.playPause()
                    }
                    RoomButton {
                        objectName: "roomNextButton"
                        width: 26
                        height: 26
                        glyph: "qrc:/image/nextplay.png"
                        onTapped: if (page.player && page.player.transport.inRoom) page.player.transport.next()
                    }
                    RoomButton {
                        objectName: "roomRefreshButton"
                        width: 26
                        height: 26
                        glyph: "qrc:/image/shuaxin.png"
                        onTapped: if (page.roomClient) page.roomClient.requestPlaylist()
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.borderSubtle
                }

                ListView {
                    id: songList
                    objectName: "roomSongList"
                    width: parent.width
                    height: panel.height - 62
                    spacing: 2
                    clip: true
                    model: page.player ? page.player.togetherplaylist : []
                    ScrollBar.vertical: ScrollBar {}

                    delegate: SongRow {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property var favourites: page.player ? page.player.favourites : null
                        width: songList.width
                        height: 46
                        radius: 6
                        song: modelData
                        position: index
                        current: page.player !== null && index === page.player.currentIndex
                        // The room's list plays through the room: the row's own play buttons stay hidden.
                        togetherMode: true
                        loved: favourites ? SongMemory.isLoved(favourites.hashes, modelData.songhash) : false
                        windowWidth: songList.width
                        colorDuration: 100
                        groupX: 6
                        groupSpacing: 8
                        textIndent: 2
                        numberWidth: 20
                        numberCentred: true
                        numberInSongFont: false
                        numberPixelSize: 12
                        numberColor: AppTheme.textDim
                        markerSize: 20
                        coverSize: 30
                        coverPlaceholder: "qrc:/image/touxi.jpg"
                        showsAdder: true
                        titleWidth: 140
                        titlePixelSize: 12
                        singerPixelSize: 10
                        textSpacing: 2
                        singerFollowsCurrent: false
                        showsAlbum: false
                        durationRightMargin: 8
                        durationPixelSize: 11
                        durationColor: AppTheme.textDim
                        durationInSongFont: false
                        // The heart keeps the room's song on this player; the room hears nothing of it.
                        offersAddToRoom: false
                        offersRoomEdits: true
                        actionsBeforeDuration: true
                        actionsGap: 8
                        actionButtonSize: 22
                        actionGlyphSize: 10
                        actionSpacing: 2
                        actionGlyphColor: AppTheme.textSecondary
                        favouriteHoverColor: AppTheme.textSecondary
                        actionsFadeDuration: 80
                        actionsOnCurrent: true
                        onLoveTapped: SongMemory.toggleLove(favourites, modelData)
                        onPlayInRoomTapped: page.roomClient.playTogetherByHash(modelData.songhash)
                        onMoveUpTapped: page.roomClient.upSongByHash(modelData.songhash)
                        onRemoveTapped: page.roomClient.removeSongFromTogether(modelData.songhash)
                    }
                }
            }
        }
    }

    Popup {
        id: leaveDialog
        objectName: "leaveDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 300
        padding: 24
        modal: true
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: AppTheme.dialogOverlay }
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
            NumberAnimation { property: "scale"; from: 0.85; to: 1.0; duration: 200 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
            NumberAnimation { property: "scale"; from: 1.0; to: 0.85; duration: 150 }
        }
        background: Rectangle {
            radius: 16
            color: AppTheme.bgOverlay
            border.width: 1
            border.color: AppTheme.dialogBorder
        }

        Column {
            width: parent.width
            spacing: 16
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("确认离开房间？")
                font.family: "黑体"
                font.pixelSize: 18
                font.bold: true
                color: AppTheme.textPrimary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("离开后将无法继续与好友同步听歌")
                font.family: "黑体"
                font.pixelSize: 13
                color: AppTheme.textMuted
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Rectangle {
                    width: 100
                    height: 36
                    radius: 8
                    color: cancelArea.containsMouse ? AppTheme.iconButtonHover : "transparent"
                    border.width: 1
                    border.color: AppTheme.borderDefault
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("取消")
                        font.family: "黑体"
                        font.pixelSize: 13
                        color: AppTheme.textPrimary
                    }
                    MouseArea {
                        id: cancelArea
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("取消")
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: leaveDialog.close()
                    }
                }
                AccentButton {
                    objectName: "confirmLeaveButton"
                    width: 100
                    height: 36
                    radius: 8
                    text: qsTr("离开")
                    font.pixelSize: 13
                    idleColor: AppTheme.errorColor
                    hoverColor: AppTheme.errorHover
                    onTapped: {
                        leaveDialog.close()
                        if (page.roomClient)
                            page.roomClient.disconnectFromServer()
                    }
                }
            }
        }
    }
}
