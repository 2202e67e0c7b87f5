// Rules of the listen-together pages that need no item: names, numbers, times and the room list lines.
.pragma library

// "hh:mm" of a time in seconds since the epoch; empty for none.
function clockTime(seconds) {
    if (!(seconds > 0))
        return ""
    const date = new Date(seconds * 1000)
    const two = (value) => (value < 10 ? "0" : "") + value
    return two(date.getHours()) + ":" + two(date.getMinutes())
}

function memberName(member) {
    if (member.nickname)
        return member.nickname
    if (member.userId)
        return member.userId
    return qsTr("未知用户")
}

function chatName(entry) {
    if (entry.nickname)
        return entry.nickname
    if (entry.userid)
        return entry.userid
    return qsTr("未知")
}

function activityText(entry) {
    const time = clockTime(entry.time)
    const who = entry.nickname ? entry.nickname : (entry.userid ? entry.userid : "")
    return (time ? time + " " : "") + who + " " + (entry.message ? entry.message : "")
}

function roomInitial(roomId) {
    return roomId ? String(roomId).charAt(0) : "#"
}

function roomSongLine(room) {
    if (!room.current_song)
        return qsTr("空闲中")
    return room.current_song + " - " + (room.singername ? room.singername : "")
}

function avatarOrDefault(url) {
    return url ? url : "qrc:/image/touxi.jpg"
}
