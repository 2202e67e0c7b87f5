/*
 * Runs one shared listening room: a song queue, the position in the current song and the members
 * who follow it. A request enters through handle(), which finds the member and calls the matching
 * action; that changes the queue or clock, broadcasts the new state and mostly adds an entry to
 * the activity list. Two timers act without a request, one sending progress at intervals and one
 * moving on when a song ends. Both rest on m_current, the index of the current song or -1, and on
 * the clock fields that setClock() writes together.
 */
#include "room.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const QString systemUserId = QStringLiteral("system");

// Cuts a long value silently, and reads a value that is not a JSON string as empty: a duration
// sent as the number 225 counts as missing, while "225" is read.
QString textParam(const QJsonObject &params, const QString &name, int maxLength)
{
    return params.value(name).toString().trimmed().left(maxLength);
}

QString quoted(const QString &title)
{
    return QStringLiteral("《%1》").arg(title);
}

// "m:ss" or a number of seconds, at most two hours; 0 for anything else.
qint64 lengthOfDuration(const QString &duration)
{
    // "3:45" gives 3 * 60 + 45 = 225 seconds, so 225000 ms. Seconds above 59 are accepted, so
    // "1:75" is 135 seconds. The test !(total > 0) also turns away a NaN, which a plain total <= 0
    // would let through.
    constexpr double longestSeconds = 2 * 3600;
    const QStringList parts = duration.split(QLatin1Char(':'));
    bool minutesOk = true;
    bool secondsOk = false;
    const double minutes = parts.size() == 2 ? parts[0].toUInt(&minutesOk) : 0.0;
    const double seconds = parts.size() == 2 ? parts[1].toUInt(&secondsOk) : duration.toDouble(&secondsOk);
    const double total = minutes * 60 + seconds;
    if (parts.size() > 2 || !minutesOk || !secondsOk || !(total > 0) || total > longestSeconds)
        return 0;
    return qint64(total * 1000);
}

qint64 secondsNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

Room::Room(const QString &id, Sender sender, SongResolver resolver, Settings settings, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_sender(std::move(sender))
    , m_resolver(std::move(resolver))
    , m_settings(settings)
{
    // Started first, because setClock() and positionMs() measure from this clock.
    m_clock.start();
    m_progressTimer.setInterval(m_settings.progressIntervalMs);
    m_endTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &Room::broadcastProgress);
    connect(&m_endTimer, &QTimer::timeout, this, &Room::advanceAtEnd);
}

// Members are connections, not people: a user who is connected twice has two entries in m_members
// with different ids and counts once here.
int Room::memberCount() const
{
    QSet<QString> users;
    for (const RoomMember &member : m_members)
        users.insert(member.userId);
    return int(users.size());
}

QJsonObject Room::listEntry() const
{
    const RoomSong *current = m_current >= 0 ? &m_songs[m_current] : nullptr;
    return {
        { QStringLiteral("room_id"), m_id },
        { QStringLiteral("current_song"), current ? current->title : QString() },
        { QStringLiteral("singername"), current ? current->singer : QString() },
        { QStringLiteral("member_count"), memberCount() },
        { QStringLiteral("song_count"), int(m_songs.size()) },
        { QStringLiteral("is_playing"), m_playing ? 1 : 0 },
    };
}

void Room::join(const RoomMember &member)
{
    // Looked up before the append, since afterwards the user would be found in any case. Another
    // connection of a user already present causes no join entry; it just receives the existing
    // activity.
    const bool returning = std::any_of(
        m_members.begin(), m_members.end(), [&member](const RoomMember &m) { return m.userId == member.userId; });
    m_members.append(member);
    broadcast(memberList(RoomAction::membersChanged));
    // Everyone, the newcomer included, gets the recent activity with the join on top.
    if (!returning)
        recordActivity(member, QStringLiteral("加入了房间"));
    else
        send(member.id, recentActivity());
}

void Room::leave(int memberId)
{
    const auto it = std::find_if(
        m_members.begin(), m_members.end(), [memberId](const RoomMember &m) { return m.id == memberId; });
    if (it == m_members.end())
        return;
    // A copy, because erase() destroys the element and the user's details are needed below for the
    // activity entry.
    const RoomMember gone = *it;
    m_members.erase(it);
    if (m_members.isEmpty()) {
        // Playback ends with the last member, but the queue stays. Whoever joins later finds no
        // current song until somebody picks one, asks for the next or adds one.
        stopSongs();
        return;
    }
    broadcast(memberList(RoomAction::membersChanged));
    const bool stillHere = std::any_of(
        m_members.begin(), m_members.end(), [&gone](const RoomMember &m) { return m.userId == gone.userId; });
    if (!stillHere)
        recordActivity(gone, QStringLiteral("离开了房间"));
}

void Room::handle(int memberId, int action, const QJsonObject &params)
{
    // Points into m_members and is passed on to the actions by reference, so an action must not
    // add or remove members while it still uses it.
    const RoomMember *by = member(memberId);
    if (!by)
        return;
    switch (action) {
    case RoomAction::currentSong:
        return sendCurrentSong(memberId);
    case RoomAction::next:
        return next(*by);
    case RoomAction::playByHash:
        return playByHash(*by, params);
    case RoomAction::pause:
        return setPlaying(*by, false);
    case RoomAction::resume:
        return setPlaying(*by, true);
    case RoomAction::addSong:
        return addSong(*by, params);
    case RoomAction::removeSong:
        return removeSong(*by, params);
    case RoomAction::moveUp:
        return moveUp(*by, params);
    case RoomAction::songList:
        return send(memberId,
            QJsonObject {
                { QStringLiteral("action"), RoomAction::songList }, { QStringLiteral("playlist"), playlist() } });
    case RoomAction::memberList:
        return send(memberId, memberList(RoomAction::memberList));
    case RoomAction::chat:
        return relayChat(*by, params);
    default:
        return refuse(memberId, action, QStringLiteral("未知的操作: %1").arg(action));
    }
}

void Room::refuse(int memberId, int action, const QString &message) const
{
    send(memberId, errorMessage(action, message));
}

// The code that was asked for stays readable in "request_action" even when "action" is replaced. A
// member who sends the progress code, for instance, gets "malformed" as the action and the
// progress code as the request action.
QJsonObject Room::errorMessage(int action, const QString &message)
{
    // The player reads codes it dispatches as content, so an error about one of them travels under the
    // "malformed" code instead, where it is shown.
    static const QSet<int> dispatched = { RoomAction::currentSong, RoomAction::songList, RoomAction::songChanged,
        RoomAction::songListChanged, RoomAction::membersChanged, RoomAction::memberList, RoomAction::progress,
        RoomAction::chatRelay, RoomAction::activity };
    return {
        { QStringLiteral("action"), dispatched.contains(action) || action < 0 ? int(RoomAction::malformed) : action },
        { QStringLiteral("request_action"), action },
        { QStringLiteral("status"), QStringLiteral("error") },
        { QStringLiteral("message"), message },
    };
}

const RoomMember *Room::member(int memberId) const
{
    for (const RoomMember &member : m_members) {
        if (member.id == memberId)
            return &member;
    }
    return nullptr;
}

qint64 Room::positionMs() const
{
    if (m_current < 0)
        return 0;
    // m_markMs lies in the future while an announced start is pending; the max() then holds the
    // position still instead of letting it run backwards. With a position of 5000 marked at 10300,
    // a clock at 10100 gives 5000 and one at 11300 gives 6000. The clamp keeps a late end timer
    // from reporting a position past the song's end.
    const qint64 position
        = m_playing ? m_positionAtMark + std::max<qint64>(0, m_clock.elapsed() - m_markMs) : m_positionAtMark;
    return std::clamp<qint64>(position, 0, m_songs[m_current].lengthMs);
}

// A share from 0 to 1 with four decimals, although it is sent as "played_percent": 45678 ms of
// 200000 ms is 0.22839, which rounds to 0.2284.
double Room::fractionOf(const RoomSong &song, qint64 positionMs)
{
    if (song.lengthMs <= 0)
        return 0.0;
    return std::round(10000.0 * double(positionMs) / double(song.lengthMs)) / 10000.0;
}

// The room's clock in milliseconds beside the coarse fraction, for players that keep in step more closely. The
// sequence number lets a player drop a state that was overtaken on its way.
void Room::addTiming(QJsonObject &state, const RoomSong &song, qint64 positionMs) const
{
    if (!m_settings.sendsClock)
        return;
    const qint64 serverNow = QDateTime::currentMSecsSinceEpoch();
    state.insert(QStringLiteral("position_ms"), positionMs);
    state.insert(QStringLiteral("server_time_ms"), serverNow);
    state.insert(QStringLiteral("duration_ms"), song.lengthMs);
    // Counts each state that is built, including one sent to a single member, so the others can
    // see gaps in the sequence. Only the order of the numbers carries meaning.
    state.insert(QStringLiteral("seq"), ++m_seq);
    // A start still to come: everybody begins at position_ms then.
    if (m_playing && m_markMs > m_clock.elapsed())
        state.insert(QStringLiteral("play_at_ms"), m_playAtMs);
}

// Restarts the position count from the given point. A caller that wants to keep the present
// position must read positionMs() before this call overwrites the fields it is computed from, and
// m_current must already name the song whose length sets the end timer.
void Room::setClock(qint64 position, bool playing, bool withLead)
{
    const qint64 lead = playing && withLead && m_settings.sendsClock ? m_settings.startLeadMs : 0;
    m_positionAtMark = position;
    // The same moment is kept on two clocks: m_markMs on the room's own, for working out positions
    // here, and m_playAtMs as time since the epoch, which players can compare with their own
    // clocks.
    m_markMs = m_clock.elapsed() + lead;
    m_playAtMs = QDateTime::currentMSecsSinceEpoch() + lead;
    m_playing = playing;
    // The timer covers the lead as well as the rest of the song: at 50000 of 200000 ms with a lead
    // of 300 ms it runs for 150300 ms. A paused room has no end timer, so it cannot move on by
    // itself.
    if (playing && m_current >= 0)
        m_endTimer.start(int(lead + std::max<qint64>(0, m_songs[m_current].lengthMs - position)));
    else
        m_endTimer.stop();
}

// Sets m_current before setClock(), which reads the new song's length from it. The progress timer
// is left running by a later pause, so members go on receiving the halted position until
// stopSongs().
void Room::startSong(int index)
{
    m_current = index;
    setClock(0, true, true);
    m_progressTimer.start();
}

void Room::stopSongs()
{
    // With -1 in place first, positionMs() answers 0 and no song is looked up. The songs
    // themselves are not removed.
    m_current = -1;
    setClock(0, false);
    m_progressTimer.stop();
}

void Room::advanceAtEnd()
{
    if (m_current < 0 || m_members.isEmpty())
        return;
    // Wraps round to the first song, so the queue repeats without end, and a single song starts
    // over: (0 + 1) % 1 is 0. startSong() also sets the one-shot end timer again for the next
    // round.
    startSong((m_current + 1) % int(m_songs.size()));
    broadcastSongChange();
    recordActivity(systemUserId, QStringLiteral("房间"), QString(),
        QStringLiteral("自动播放下一首") + quoted(m_songs[m_current].title));
}

void Room::sendCurrentSong(int memberId)
{
    QJsonObject reply { { QStringLiteral("action"), RoomAction::currentSong } };
    if (m_current >= 0)
        reply.insert(QStringLiteral("data"), currentSongInfo());
    else
        reply.insert(QStringLiteral("message"), QStringLiteral("房间里还没有歌曲"));
    send(memberId, reply);
}

void Room::next(const RoomMember &by)
{
    if (m_songs.isEmpty())
        return refuse(by.id, RoomAction::next, QStringLiteral("播放列表为空"));
    // Without a current song, as after the room has stood empty, the queue starts from its first
    // entry.
    startSong(m_current < 0 ? 0 : (m_current + 1) % int(m_songs.size()));
    broadcastSongChange();
    recordActivity(by, QStringLiteral("切到了下一首") + quoted(m_songs[m_current].title));
}

void Room::playByHash(const RoomMember &by, const QJsonObject &params)
{
    // requestedSong() has already told the member when the song is not found, so a negative index
    // needs no further answer.
    const int index = requestedSong(by, RoomAction::playByHash, params);
    if (index < 0)
        return;
    startSong(index);
    broadcastSongChange();
    recordActivity(by, QStringLiteral("播放了") + quoted(m_songs[index].title));
}

void Room::setPlaying(const RoomMember &by, bool playing)
{
    const int action = playing ? RoomAction::resume : RoomAction::pause;
    if (m_current < 0)
        return refuse(by.id, action, QStringLiteral("当前没有播放的歌曲"));
    const bool changed = playing != m_playing;
    // A resume of a playing room leaves its clock alone, an announced start included.
    if (changed)
        setClock(positionMs(), playing, true);
    // Sent even when nothing changed, which brings a member whose player had drifted from the
    // room's state back in line. Just a real change is worth an activity entry.
    broadcastSongChange();
    if (changed)
        recordActivity(by, playing ? QStringLiteral("继续了播放") : QStringLiteral("暂停了播放"));
}

void Room::addSong(const RoomMember &by, const QJsonObject &params)
{
    // Reads one character more than the 64 allowed, so that a longer hash is noticed and refused
    // below. With a limit of 64 it would be cut to a different hash and accepted.
    const QString hash = textParam(params, QStringLiteral("songhash"), 65);
    if (hash.isEmpty() || hash.size() > 64)
        return refuse(by.id, RoomAction::addSong, QStringLiteral("缺少歌曲信息"));
    if (indexOf(hash) >= 0)
        return refuse(by.id, RoomAction::addSong, QStringLiteral("歌曲已在播放列表中"));
    if (m_songs.size() >= m_settings.maxSongs)
        return refuse(by.id, RoomAction::addSong, QStringLiteral("播放列表已满"));
    std::optional<RoomSong> known = m_resolver(hash);
    RoomSong song = known.value_or(RoomSong());
    // The resolver's own spelling of the hash wins over the requested one, which may differ in
    // case.
    song.hash = known ? known->hash : hash;
    // A text given in the request replaces the resolver's, and an empty or missing one leaves it
    // as it was. The duration is not treated this way: for a known song it comes from the resolver
    // alone.
    auto prefer = [&params](const QString &name, QString &field, int maxLength) {
        const QString given = textParam(params, name, maxLength);
        if (!given.isEmpty())
            field = given;
    };
    prefer(QStringLiteral("songname"), song.title, 200);
    prefer(QStringLiteral("singername"), song.singer, 200);
    prefer(QStringLiteral("albumname"), song.album, 200);
    // An address with another scheme is ignored without a refusal, which leaves the resolver's
    // cover, or none for an unknown song.
    const QString cover = textParam(params, QStringLiteral("coverurl"), 2048);
    if (cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://")))
        song.cover = cover;
    if (!known) {
        // A song from another catalogue: its members fetch the audio themselves; its length comes with it.
        song.duration = textParam(params, QStringLiteral("duration"), 16);
        song.lengthMs = lengthOfDuration(song.duration);
    }
    // The length must be positive, because the end timer and the clamp in positionMs() depend on
    // it. An unreadable duration of an unknown song yields 0 and ends here.
    if (song.title.isEmpty() || song.lengthMs <= 0)
        return refuse(by.id, RoomAction::addSong, QStringLiteral("歌曲信息不完整"));
    song.addedByUserId = by.userId;
    song.addedByNickname = by.nickname;
    song.addedByAvatar = by.avatar;
    m_songs.append(song);
    std::optional<QJsonObject> started;
    // True when nothing is current, not when the room is paused: a song added during a pause just
    // joins the queue. The start has to follow the append, as it refers to the new last entry, and
    // the song's state is taken after the start so that it carries the new clock.
    if (m_current < 0) {
        startSong(int(m_songs.size()) - 1);
        started = currentSongInfo();
    }
    broadcastSongList(started);
    recordActivity(by, QStringLiteral("添加了歌曲") + quoted(song.title));
}

void Room::removeSong(const RoomMember &by, const QJsonObject &params)
{
    const int index = requestedSong(by, RoomAction::removeSong, params);
    if (index < 0)
        return;
    const RoomSong removed = m_songs.takeAt(index);
    std::optional<QJsonObject> changed;
    if (index == m_current) {
        if (m_songs.isEmpty()) {
            // Nothing left to play: the members pause the song that was removed.
            changed = songInfo(removed, positionMs(), false);
            stopSongs();
        } else {
            // The following song has moved into the freed place, so the same index plays it. When
            // the last of three songs is removed, 2 % 2 leads back to the first. The new song
            // starts playing even if the room was paused.
            startSong(index % int(m_songs.size()));
            changed = currentSongInfo();
        }
    } else if (index < m_current) {
        // The current song moved down by one place. Its clock and timers do not depend on the
        // index and carry on.
        --m_current;
    }
    broadcastSongList(changed);
    recordActivity(by, QStringLiteral("移除了歌曲") + quoted(removed.title));
}

void Room::moveUp(const RoomMember &by, const QJsonObject &params)
{
    const int index = requestedSong(by, RoomAction::moveUp, params);
    if (index < 0)
        return;
    if (index == 0)
        return refuse(by.id, RoomAction::moveUp, QStringLiteral("已经是第一首了"));
    // m_current has to follow the song, not the place, or the clock would go on for a different
    // song. With 2 as the current index, moving song 2 up makes it 1, and moving song 3 up makes
    // it 3.
    m_songs.swapItemsAt(index, index - 1);
    if (m_current == index)
        m_current = index - 1;
    else if (m_current == index - 1)
        m_current = index;
    broadcastSongList(std::nullopt);
    recordActivity(by, QStringLiteral("上移了") + quoted(m_songs[index - 1].title));
}

void Room::relayChat(const RoomMember &by, const QJsonObject &params)
{
    // Read without textParam(), which would shorten a long message; this way it is refused as a
    // whole. An accepted message goes back to its sender too and leaves no trace in the activity
    // list.
    const QString message = params.value(QStringLiteral("message")).toString().trimmed();
    if (message.isEmpty())
        return refuse(by.id, RoomAction::chat, QStringLiteral("消息不能为空"));
    if (message.size() > m_settings.maxChatLength)
        return refuse(by.id, RoomAction::chat, QStringLiteral("消息太长了"));
    broadcast(QJsonObject { { QStringLiteral("action"), RoomAction::chatRelay },
        { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("userid"), by.userId },
                { QStringLiteral("nickname"), by.nickname },
                { QStringLiteral("avatar_url"), by.avatar },
                { QStringLiteral("message"), message },
                { QStringLiteral("time"), secondsNow() },
            } } });
}

// Sends the refusal itself and returns -1, so a caller that sees a negative index should simply
// return.
int Room::requestedSong(const RoomMember &by, int action, const QJsonObject &params) const
{
    const int index = indexOf(textParam(params, QStringLiteral("songhash"), 64));
    if (index < 0)
        refuse(by.id, action, QStringLiteral("歌曲不在播放列表中"));
    return index;
}

int Room::indexOf(const QString &hash) const
{
    if (hash.isEmpty())
        return -1;
    for (int i = 0; i < m_songs.size(); ++i) {
        // Ignores case, so the same hash written in upper and lower case cannot be queued as two
        // songs.
        if (m_songs[i].hash.compare(hash, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QJsonObject Room::songInfo(const RoomSong &song, qint64 positionMs, bool playing) const
{
    QJsonObject info {
        { QStringLiteral("songhash"), song.hash },
        { QStringLiteral("song_url"), song.url },
        { QStringLiteral("songname"), song.title },
        { QStringLiteral("singername"), song.singer },
        { QStringLiteral("cover_url"), song.cover },
        { QStringLiteral("album_name"), song.album },
        { QStringLiteral("duration"), song.duration },
        { QStringLiteral("played_percent"), fractionOf(song, positionMs) },
        { QStringLiteral("is_playing"), playing ? 1 : 0 },
        { QStringLiteral("added_by_nickname"), song.addedByNickname },
        { QStringLiteral("added_by_avatar"), song.addedByAvatar },
    };
    addTiming(info, song, positionMs);
    return info;
}

// Needs a current song, as it indexes the queue without a check. Callers either test m_current or
// have just started a song.
QJsonObject Room::currentSongInfo() const
{
    return songInfo(m_songs[m_current], positionMs(), m_playing);
}

QJsonArray Room::playlist() const
{
    QJsonArray list;
    for (const RoomSong &song : m_songs) {
        list.append(QJsonObject {
            { QStringLiteral("songname"), song.title },
            { QStringLiteral("songhash"), song.hash },
            { QStringLiteral("singername"), song.singer },
            { QStringLiteral("album_name"), song.album },
            { QStringLiteral("duration"), song.duration },
            { QStringLiteral("cover_url"), song.cover },
            { QStringLiteral("added_by_nickname"), song.addedByNickname },
            { QStringLiteral("added_by_avatar"), song.addedByAvatar },
        });
    }
    return list;
}

QJsonObject Room::memberList(int action) const
{
    QJsonArray clients;
    QSet<QString> listed;
    for (const RoomMember &member : m_members) {
        // Lists a user once, with the nickname and avatar of the earliest connection still
        // present, so "member_count" agrees with memberCount().
        if (listed.contains(member.userId))
            continue;
        listed.insert(member.userId);
        clients.append(QJsonObject { { QStringLiteral("userId"), member.userId },
            { QStringLiteral("nickname"), member.nickname }, { QStringLiteral("avatar_url"), member.avatar } });
    }
    return { { QStringLiteral("action"), action }, { QStringLiteral("room_id"), m_id },
        { QStringLiteral("member_count"), int(clients.size()) }, { QStringLiteral("client_list"), clients } };
}

void Room::recordActivity(const QString &userId, const QString &nickname, const QString &avatar, const QString &message)
{
    m_activity.prepend(QJsonObject { { QStringLiteral("time"), secondsNow() }, { QStringLiteral("userid"), userId },
        { QStringLiteral("nickname"), nickname }, { QStringLiteral("avatar_url"), avatar },
        { QStringLiteral("message"), message } });
    // Newest entries stand at the front, so the oldest drops off the end. Removing one is enough
    // because each call adds one.
    if (m_activity.size() > m_settings.activityKept)
        m_activity.removeLast();
    broadcast(recentActivity());
}

QJsonObject Room::recentActivity() const
{
    QJsonArray recent;
    // Sends at most activitySent of the entries kept; mid() returns fewer when the list is
    // shorter.
    for (const QJsonObject &entry : m_activity.mid(0, m_settings.activitySent))
        recent.append(entry);
    return { { QStringLiteral("action"), RoomAction::activity }, { QStringLiteral("actions"), recent } };
}

void Room::recordActivity(const RoomMember &by, const QString &message)
{
    recordActivity(by.userId, by.nickname, by.avatar, message);
}

void Room::send(int memberId, const QJsonObject &message) const
{
    m_sender(memberId, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void Room::broadcast(const QJsonObject &message) const
{
    // Serialised once for all members instead of through send() for each. The sender must not call
    // join() or leave() from within the loop, as that would change the list being walked.
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    for (const RoomMember &member : m_members)
        m_sender(member.id, text);
}

void Room::broadcastSongChange()
{
    broadcast(QJsonObject {
        { QStringLiteral("action"), RoomAction::songChanged }, { QStringLiteral("data"), currentSongInfo() } });
}

void Room::broadcastSongList(const std::optional<QJsonObject> &songInfo)
{
    QJsonObject message { { QStringLiteral("action"), RoomAction::songListChanged },
        { QStringLiteral("playlist"), playlist() } };
    // Present just when the change also affected what is playing; after a move, or the removal of
    // another song, the message carries the playlist alone.
    if (songInfo)
        message.insert(QStringLiteral("song_info"), *songInfo);
    broadcast(message);
}

void Room::broadcastProgress()
{
    if (m_current < 0)
        return;
    const RoomSong &song = m_songs[m_current];
    // Read once, so that the fraction and "position_ms" in the same message describe the same
    // instant.
    const qint64 position = positionMs();
    QJsonObject progress {
        { QStringLiteral("songhash"), song.hash },
        { QStringLiteral("played_percent"), fractionOf(song, position) },
        { QStringLiteral("is_playing"), m_playing ? 1 : 0 },
    };
    addTiming(progress, song, position);
    broadcast(QJsonObject { { QStringLiteral("action"), RoomAction::progress }, { QStringLiteral("data"), progress } });
}
