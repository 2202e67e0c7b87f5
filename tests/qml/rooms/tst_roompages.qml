import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The join page, the room page and the switch between them, with the real room client against the demo room
// server and a second real member in the room.
Item {
    id: root
    width: 857
    height: 652

    Loader {
        id: pageLoader
        anchors.fill: parent
    }

    SignalSpy { id: noticeSpy; target: BasicConfig; signalName: "notice_error" }

    TestCase {
        name: "RoomPages"
        when: windowShown

        property int roomNumber: 0

        function initTestCase() {
            userManager.login(demoLogin.username, demoLogin.password)
            tryVerify(() => userManager.isLoggedIn, 10000)
        }

        function init() {
            roomNumber += 1
            pageLoader.source = "qrc:/Src/ComponentPage/musictogether.qml"
            tryVerify(() => pageLoader.item && pageLoader.item.item)
        }

        function cleanup() {
            if (websocket.connected)
                websocket.disconnectFromServer()
            otherMember.disconnectFromServer()
            pageLoader.source = ""
            noticeSpy.clear()
        }

        function roomName() { return "qml-room-" + roomNumber }
        function shownPage() { return pageLoader.item.item }

        function joinByTyping(room) {
            const page = shownPage()
            compare(page.objectName, "Add_room_window")
            page.roomField.text = room
            mouseClick(page.joinButton)
            tryVerify(() => shownPage().objectName === "Togethermusicmain", 8000)
        }

        function otherJoins(room) {
            otherMember.setUrl(room, "friend-" + roomNumber)
            tryVerify(() => otherMember.connected, 5000)
        }

        function texts(item, found) {
            if (item.text !== undefined && typeof item.text === "string" && item.textFormat !== undefined)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                texts(item.children[i], found)
            return found
        }

        function textItem(item, text) {
            return texts(item, []).find(t => t.text === text)
        }

        function test_anEmptyRoomIdIsRefused() {
            const page = shownPage()
            page.roomField.text = "  "
            mouseClick(page.joinButton)
            compare(noticeSpy.count, 1)
            compare(noticeSpy.signalArguments[0][0], "请输入房间号")
            wait(300)
            compare(websocket.connectionState, 0)
        }

        function test_activeRoomsAreListedAndJoinable() {
            otherJoins(roomName())
            otherMember.addSongToTogether(demoSongs[0].title, demoSongs[0].hash, "", "", "", "")
            const page = shownPage()
            tryVerify(() => {
                websocket.fetchRoomList()
                wait(200)
                return websocket.roomList.some(r => r.room_id === roomName() && r.current_song !== "")
            }, 8000)
            tryVerify(() => textItem(page, "房间 " + roomName()) !== undefined)
            verify(textItem(page, demoSongs[0].title + " - " + websocket.roomList.find(r => r.room_id === roomName()).singername))
            joinByTyping(roomName())
            compare(playlistmanager.type, 1)
            // The joiner plays the room's song, and the song list shows it.
            tryCompare(playlistmanager, "currentTitle", demoSongs[0].title, 8000)
            const room = shownPage()
            tryCompare(room.songList, "count", 1)
            tryCompare(room, "memberCount", 2, 5000)
        }

        function test_theJoinControlsWaitWhileAJoinIsUnderWay() {
            const other = roomName() + "-other"
            otherJoins(other)
            const page = shownPage()
            tryVerify(() => {
                websocket.fetchRoomList()
                wait(200)
                return websocket.roomList.some(r => r.room_id === other)
            }, 8000)
            let card = null
            tryVerify(() => {
                for (let i = 0; i < page.roomRepeater.count; ++i) {
                    if (page.roomRepeater.itemAt(i).roomId === other)
                        card = page.roomRepeater.itemAt(i)
                }
                return card !== null
            })
            page.roomField.text = roomName()
            mouseClick(page.joinButton)
            compare(websocket.connectionState, 1)
            verify(!page.roomField.enabled)
            // Neither a second click nor another room's card starts a second join.
            mouseClick(page.joinButton)
            mouseClick(textItem(card, "加入"))
            compare(websocket.Roomid, roomName())
            compare(page.roomField.text, roomName())
            tryVerify(() => shownPage().objectName === "Togethermusicmain", 8000)
            compare(websocket.Roomid, roomName())
            verify(websocket.url.indexOf("roomid=" + roomName()) >= 0)
        }

        function test_theHeartOfARoomSongStaysHere() {
            playlistmanager.favourites.clear()
            otherJoins(roomName())
            otherMember.addSongToTogether(demoSongs[0].title, demoSongs[0].hash, "", "", "", "")
            joinByTyping(roomName())
            const room = shownPage()
            tryCompare(room.songList, "count", 1, 5000)
            const row = room.songList.itemAtIndex(0)
            const heart = findChild(row, "favouriteButton")
            compare(heart.glyph, "qrc:/image/addlove.png")
            const before = websocket.messages.length
            mouseMove(row, row.width / 2, row.height / 2)
            mouseClick(heart)
            compare(playlistmanager.favourites.hashes, [demoSongs[0].hash])
            compare(playlistmanager.favourites.songs[0].title, demoSongs[0].title)
            compare(heart.glyph, "qrc:/image/loved.png")
            wait(300)
            compare(websocket.messages.length, before, "the room hears nothing of the heart")
            compare(room.songList.count, 1)
            mouseClick(heart)
            compare(playlistmanager.favourites.count, 0)
        }

        // Whether the marker shows another picture within half a second.
        function markerMoves(marker) {
            const first = marker.currentFrame
            for (let i = 0; i < 10; ++i) {
                wait(50)
                if (marker.currentFrame !== first)
                    return true
            }
            return false
        }

        // A row of the room's list shows who added its song, the song's name as sent, and on the playing song a
        // marker that stands still while the room is paused.
        function test_aRoomRowShowsItsAdderAndThePlayingMarker() {
            otherJoins(roomName())
            const hostile = "<b>粗体</b><img src=\"file:///etc/passwd\">"
            otherMember.addSongToTogether(hostile, demoSongs[0].hash, "<i>歌手</i>", "", "", "")
            joinByTyping(roomName())
            websocket.addSongToTogether(demoSongs[1].title, demoSongs[1].hash, demoSongs[1].singername, "", "", "")
            const room = shownPage()
            tryCompare(room.songList, "count", 2, 5000)
            const friends = room.songList.itemAtIndex(0)
            const mine = room.songList.itemAtIndex(1)
            verify(!findChild(friends, "adderBadge").visible, "the friend has no avatar")
            const badge = findChild(mine, "adderBadge")
            verify(badge.visible)
            compare(findChild(mine, "rowNumber").text, "02")
            verify(userManager.avatarUrl !== "")
            compare(badge.children[0].url, userManager.avatarUrl)
            const title = findChild(friends, "rowTitle")
            compare(title.text, hostile)
            compare(title.textFormat, Text.PlainText)
            compare(findChild(friends, "rowSinger").textFormat, Text.PlainText)

            tryCompare(playlistmanager, "isPaused", false, 8000)
            tryCompare(playlistmanager, "currentIndex", 0)
            const playing = room.songList.itemAtIndex(0)
            const marker = findChild(playing, "playingMarker")
            tryCompare(marker, "status", AnimatedImage.Ready)
            verify(!findChild(playing, "rowNumber").visible)
            verify(!findChild(room.songList.itemAtIndex(1), "playingMarker").visible)
            verify(markerMoves(marker), "moves while the room plays")
            mouseClick(findChild(room, "roomPlayButton"))
            tryCompare(playlistmanager, "isPaused", true, 5000)
            verify(marker.visible, "still shown while paused")
            verify(!markerMoves(marker), "stands still while the room is paused")
        }

        // The row's buttons fade in under the pointer and edit the room's list for everyone.
        function test_theRoomRowButtonsEditTheRoomsList() {
            otherJoins(roomName())
            for (const song of demoSongs.slice(0, 3))
                otherMember.addSongToTogether(song.title, song.hash, "", "", "", "")
            joinByTyping(roomName())
            const room = shownPage()
            tryCompare(room.songList, "count", 3, 5000)
            const row = room.songList.itemAtIndex(2)
            const buttons = findChild(row, "actionButtons")
            compare(buttons.opacity, 0)
            mouseMove(row, row.width / 2, row.height / 2)
            tryCompare(buttons, "opacity", 1)
            mouseClick(findChild(row, "moveUpButton"))
            tryVerify(() => findChild(room.songList.itemAtIndex(1), "rowTitle").text === demoSongs[2].title, 5000)
            compare(findChild(room.songList.itemAtIndex(2), "rowTitle").text, demoSongs[1].title)
            const moved = room.songList.itemAtIndex(1)
            mouseMove(moved, moved.width / 2, moved.height / 2)
            tryCompare(findChild(moved, "actionButtons"), "opacity", 1)
            mouseClick(findChild(moved, "removeButton"))
            tryCompare(room.songList, "count", 2, 5000)
            compare(playlistmanager.togetherplaylist.map(s => s.songhash), [demoSongs[0].hash, demoSongs[1].hash])
        }

        function test_chatFromAnotherMemberIsPlainText() {
            otherJoins(roomName())
            joinByTyping(roomName())
            const room = shownPage()
            const hostile = "<b>粗体</b><img src=\"file:///etc/passwd\"><a href=\"x\">链接</a>"
            otherMember.sendChatMessage(hostile)
            tryVerify(() => websocket.messages.some(m => m.type === "chat" && m.message === hostile), 5000)
            tryVerify(() => textItem(room.messageList.contentItem, hostile) !== undefined, 3000)
            compare(textItem(room.messageList.contentItem, hostile).textFormat, Text.PlainText)
            // The sender's name and the room's activity lines come from members as well.
            compare(textItem(room.messageList.contentItem, "friend-" + roomNumber).textFormat, Text.PlainText)
            const activity = texts(room.messageList.contentItem, []).filter(t => t.text.indexOf("加入了房间") >= 0)
            verify(activity.length > 0)
            for (const line of activity)
                compare(line.textFormat, Text.PlainText)
            // One's own message shows once, the echo replaced by the server's copy.
            room.chatField.text = "  大家好  "
            room.chatField.accepted()
            compare(room.chatField.text, "")
            tryVerify(() => websocket.messages.filter(m => m.message === "大家好").length === 1
                      && !websocket.messages.find(m => m.message === "大家好")._local, 5000)
        }

        function test_aLongFeedFollowsItsEndOnlyWhenAtTheEnd() {
            otherJoins(roomName())
            joinByTyping(roomName())
            const room = shownPage()
            for (let i = 0; i < 25; ++i)
                otherMember.sendChatMessage("消息 " + i)
            tryVerify(() => websocket.messages.filter(m => m.type === "chat").length === 25, 8000,
                      "chats: " + websocket.messages.filter(m => m.type === "chat").length + " of " + websocket.messages.length)
            tryVerify(() => room.messageList.atYEnd, 3000)
            // Activity while the list shows its end keeps it there, although the model is replaced whole.
            otherMember.addSongToTogether(demoSongs[1].title, demoSongs[1].hash, "", "", "", "")
            tryVerify(() => websocket.messages.some(m => m.type === "action" && m.message.indexOf(demoSongs[1].title) >= 0), 5000)
            wait(200)
            verify(room.messageList.atYEnd)
        }

        function test_leavingSwapsBackToTheJoinPage() {
            joinByTyping(roomName())
            const room = shownPage()
            room.leaveDialog.open()
            tryCompare(room.leaveDialog, "opened", true)
            const confirm = findChild(room.leaveDialog.contentItem, "confirmLeaveButton")
            mouseClick(confirm)
            tryVerify(() => shownPage().objectName === "Add_room_window", 3000)
            compare(playlistmanager.type, 0)
            compare(websocket.connectionState, 0)
        }
    }
}
