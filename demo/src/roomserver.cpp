/*
 * Seats WebSocket connections in rooms, relays their messages and drops members that flood, fall
 * silent or stop reading. checkJoin vets a request before the handshake; attach parses the same
 * query again and files the connection under a new member id. The signal handlers carry that id
 * and look the record up anew, so a late signal for a departed member finds nothing. Text passes
 * the rate and JSON checks in receive before the room sees it, and the room's answers return
 * through sendTo. Dropping a member ends its socket; the record and an emptied room go later, in
 * detach.
 */
#include "roomserver.h"

#include "democatalogue.h"
#include "demolog.h"
#include "framecountingsocket.h"
#include "mediastore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace {

constexpr int maxIdLength = 64;
constexpr int maxNicknameLength = 64;
constexpr int maxAvatarLength = 1024;

// Part seconds are cut off and minutes run on past 59: 185999 ms gives "3:05", 3725000 ms gives
// "62:05".
QString minutesAndSeconds(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool isWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

} // namespace

RoomServer::RoomServer(const DemoCatalogue &catalogue, const MediaLinks &links, Settings settings, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_links(links)
    , m_settings(settings)
{
    m_clock.start();
    m_pingTimer.setInterval(m_settings.pingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &RoomServer::checkSilence);
    m_pingTimer.start();
    // Pongs are written by the socket itself, so the backlog is also looked at between the room's own messages.
    m_unsentTimer.setInterval(m_settings.unsentCheckIntervalMs);
    connect(&m_unsentTimer, &QTimer::timeout, this, &RoomServer::dropMembersThatDoNotRead);
    m_unsentTimer.start();
}

// Overlong ids are refused, but an overlong nickname is cut to 64 characters. Spaces are trimmed
// first, so an id of blanks counts as empty. problem is written only when nothing is returned.
std::optional<RoomServer::JoinRequest> RoomServer::parseJoin(const QUrl &url, QString *problem)
{
    const QUrlQuery query(url);
    auto item = [&query](const char *name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).trimmed();
    };
    JoinRequest join;
    join.roomId = item("roomid");
    join.member.userId = item("userid");
    join.member.nickname = item("nickname").left(maxNicknameLength);
    join.member.avatar = item("avatar");
    if (join.roomId.isEmpty() || join.roomId.size() > maxIdLength)
        *problem = QStringLiteral("query item \"roomid\" must be 1 to %1 characters").arg(maxIdLength);
    else if (join.member.userId.isEmpty() || join.member.userId.size() > maxIdLength)
        *problem = QStringLiteral("query item \"userid\" must be 1 to %1 characters").arg(maxIdLength);
    else if (join.member.avatar.size() > maxAvatarLength
        || (!join.member.avatar.isEmpty() && !isWebAddress(join.member.avatar)))
        *problem = QStringLiteral("query item \"avatar\" must be an http(s) address");
    else
        return join;
    return std::nullopt;
}

std::optional<HttpResponse> RoomServer::checkJoin(const HttpRequest &request) const
{
    QString problem;
    const std::optional<JoinRequest> join = parseJoin(request.url, &problem);
    if (!join)
        return HttpResponse::text(400, problem.toUtf8());
    if (m_connections.size() >= m_settings.maxConnections)
        return HttpResponse::text(503, "the room server is full");
    const Room *room = m_rooms.value(join->roomId);
    // Connections, not users: one user id must not seat an unbounded number of connections.
    if (room && room->connectionCount() >= m_settings.maxMembersPerRoom)
        return HttpResponse::text(403, "this room is full");
    return std::nullopt;
}

void RoomServer::attach(QWebSocket *socket, FrameCountingSocket *transport)
{
    QString problem;
    std::optional<JoinRequest> join = parseJoin(socket->requestUrl(), &problem);
    if (!join) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, problem);
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    // Both limits are needed: a message may arrive in many frames, each within the frame limit.
    socket->setMaxAllowedIncomingFrameSize(quint64(m_settings.maxMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(m_settings.maxMessageBytes));
    const int memberId = m_nextMemberId++;
    join->member.id = memberId;
    const qint64 now = m_clock.elapsed();
    // The bucket starts full and the times start at now. Left at 0, lastHeardMs would make a
    // member who joins ten minutes after the server started look silent for ten minutes, and the
    // next checkSilence would abort it.
    Connection connection { socket, memberId, join->roomId, m_settings.burstMessages, now, now };
    connection.frameWindowStartMs = now;
    connection.transport = transport;
    m_connections.insert(memberId, connection);
    // Every frame counts towards the flood limit, a message in pieces once per piece.
    const auto count = [this, memberId] { countFrame(memberId); };
    connect(socket, &QWebSocket::textFrameReceived, this, count);
    connect(socket, &QWebSocket::binaryFrameReceived, this, count);
    connect(socket, &QWebSocket::pong, this, count);
    if (transport)
        connect(transport, &FrameCountingSocket::pingAnswered, this, count);
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, memberId](const QString &text) { receive(memberId, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, memberId]() {
        if (Room *room = m_rooms.value(m_connections.value(memberId).roomId))
            room->refuse(memberId, RoomAction::malformed, QStringLiteral("只接受文本消息"));
    });
    connect(socket, &QWebSocket::pong, this, [this, memberId]() {
        auto it = m_connections.find(memberId);
        if (it != m_connections.end())
            it->lastHeardMs = m_clock.elapsed();
    });
    // Queued, so that a member never leaves its room while the room is still talking to it.
    connect(
        socket, &QWebSocket::disconnected, this, [this, memberId]() { detach(memberId); }, Qt::QueuedConnection);
    // Comes last: whatever the room sends while seating the member goes through sendTo, which
    // discards text for an id that has no record.
    roomFor(join->roomId)->join(join->member);
}

HttpResponse RoomServer::roomList() const
{
    QList<const Room *> rooms;
    for (const Room *room : m_rooms)
        rooms.append(room);
    // The hash has no fixed order, so ties on member count are settled by id: "b" with 3, "a" with
    // 3 and "c" with 5 are listed as c, a, b.
    std::sort(rooms.begin(), rooms.end(), [](const Room *a, const Room *b) {
        return a->memberCount() != b->memberCount() ? a->memberCount() > b->memberCount() : a->id() < b->id();
    });
    QJsonArray list;
    for (const Room *room : rooms)
        list.append(room->listEntry());
    return HttpResponse::json(QJsonDocument(list));
}

Room *RoomServer::roomFor(const QString &roomId)
{
    if (Room *room = m_rooms.value(roomId))
        return room;
    auto *room = new Room(
        roomId, [this](int memberId, const QString &text) { sendTo(memberId, text); },
        [this](const QString &hash) { return resolveSong(hash); }, m_settings.room, this);
    m_rooms.insert(roomId, room);
    qCInfo(lcDemo).noquote() << "Room" << roomId << "opened";
    return room;
}

void RoomServer::receive(int memberId, const QString &text)
{
    auto it = m_connections.find(memberId);
    if (it == m_connections.end() || it->flooding)
        return;
    it->lastHeardMs = m_clock.elapsed();
    Room *room = m_rooms.value(it->roomId);
    if (!room)
        return;
    ++m_handledMessages;
    if (!takeToken(*it)) {
        // At most one refusal a second, or the refusals would themselves pile up. lastRefusalMs
        // begins at -1000, so even at clock time 0 the first refusal goes out: 0 + 1000 >= 1000.
        if (it->lastHeardMs - it->lastRefusalMs >= 1000) {
            it->lastRefusalMs = it->lastHeardMs;
            room->refuse(memberId, RoomAction::malformed, QStringLiteral("操作过于频繁，请稍后再试"));
        }
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject message = document.object();
    if (!document.isObject())
        return room->refuse(memberId, RoomAction::malformed, QStringLiteral("消息格式错误"));
    if (message.value(QStringLiteral("type")).toString() == QLatin1String("heartbeat")) {
        // Any text counts as a sign of life for the player, so an answered heartbeat keeps a quiet room open. The
        // player's own send time comes back beside the server's clock, so it can tell the offset of the two clocks.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QJsonObject ack { { QStringLiteral("type"), QStringLiteral("heartbeat_ack") },
            { QStringLiteral("timestamp"), now } };
        if (m_settings.room.sendsClock) {
            ack.insert(QStringLiteral("server_time_ms"), now);
            if (message.value(QStringLiteral("timestamp")).isDouble())
                ack.insert(QStringLiteral("client_time_ms"), message.value(QStringLiteral("timestamp")));
        }
        return sendTo(memberId, QString::fromUtf8(QJsonDocument(ack).toJson(QJsonDocument::Compact)));
    }
    const QJsonValue action = message.value(QStringLiteral("action"));
    // toInt() gives 0 for a number that is not whole or does not fit an int, so 200.5 is compared
    // with 0 and refused, while 200.0 passes.
    if (!action.isDouble() || action.toDouble() != double(action.toInt()))
        return room->refuse(memberId, RoomAction::malformed, QStringLiteral("缺少有效的 action"));
    room->handle(memberId, action.toInt(), message.value(QStringLiteral("params")).toObject());
}

bool RoomServer::takeToken(Connection &connection)
{
    const qint64 now = m_clock.elapsed();
    // At the default 10 messages a second, 100 ms earn one token, and a long pause earns no more
    // than burstMessages. Fractions are kept through a refusal: 0.4 tokens and 50 ms make 0.9,
    // still refused but not lost.
    connection.tokens = std::min(m_settings.burstMessages,
        connection.tokens + (now - connection.lastRefillMs) * m_settings.messagesPerSecond / 1000.0);
    connection.lastRefillMs = now;
    if (connection.tokens < 1.0)
        return false;
    connection.tokens -= 1.0;
    return true;
}

void RoomServer::countFrame(int memberId)
{
    const auto it = m_connections.find(memberId);
    if (it == m_connections.end() || it->flooding)
        return;
    const qint64 now = m_clock.elapsed();
    // The window opens with the first frame that finds the old one at least 1000 ms old. By
    // default the 1000th frame in it passes and the 1001st closes the member.
    if (now - it->frameWindowStartMs >= 1000) {
        it->frameWindowStartMs = now;
        it->framesInWindow = 0;
    }
    if (++it->framesInWindow <= m_settings.floodFramesPerSecond)
        return;
    // Nothing more of its is answered from here on; the close runs once the WebSocket is done with this frame.
    it->flooding = true;
    if (it->transport)
        it->transport->stopAnsweringPings();
    qCInfo(lcDemo).noquote() << "Member" << memberId << "closed: more than" << m_settings.floodFramesPerSecond
                             << "frames in a second";
    // The pointer is copied out because the record may be gone when the queued call runs. With the
    // socket as context, Qt drops the call if the socket is deleted first.
    QWebSocket *socket = it->socket;
    QMetaObject::invokeMethod(
        socket,
        [socket] {
            // close() queues the frame with the reason, flush() tries to write it, and abort()
            // then ends the connection without waiting for the other side's answer.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many frames"));
            socket->flush();
            socket->abort();
        },
        Qt::QueuedConnection);
}

void RoomServer::detach(int memberId)
{
    // Taken out before the room hears of it, so anything the room still sends to this id during
    // leave() is discarded by sendTo. A second call for the same id gets a record with a null
    // socket and stops.
    const Connection connection = m_connections.take(memberId);
    if (!connection.socket)
        return;
    connection.socket->deleteLater();
    Room *room = m_rooms.value(connection.roomId);
    if (!room)
        return;
    room->leave(memberId);
    if (room->isEmpty()) {
        // Out of the hash at once, though the object lives until the event loop deletes it: a join
        // in between opens a new room instead of entering this one.
        m_rooms.remove(connection.roomId);
        room->deleteLater();
        qCInfo(lcDemo).noquote() << "Room" << connection.roomId << "closed";
    }
}

void RoomServer::sendTo(int memberId, const QString &text)
{
    const auto it = m_connections.constFind(memberId);
    if (it == m_connections.constEnd() || it->socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Tested before writing, so the last message may carry the backlog past the limit. abort()
    // leads to detach by a queued connection, so the room's member list does not change under a
    // broadcast.
    if (isBacklogged(*it)) {
        it->socket->abort();
        return;
    }
    it->socket->sendTextMessage(text);
}

bool RoomServer::isBacklogged(const Connection &connection) const
{
    return connection.socket->bytesToWrite() > m_settings.maxUnsentBytes;
}

void RoomServer::dropMembersThatDoNotRead()
{
    for (const Connection &connection : std::as_const(m_connections)) {
        if (isBacklogged(connection)) {
            qCInfo(lcDemo).noquote() << "Member" << connection.memberId << "dropped: it does not read";
            connection.socket->abort();
        }
    }
}

void RoomServer::checkSilence()
{
    const qint64 now = m_clock.elapsed();
    for (const Connection &connection : std::as_const(m_connections)) {
        // With the defaults, a member last heard just after one tick is pinged at 30, 60, 90 and
        // 120 s, where slightly less than the limit has passed, and aborted at 150 s.
        if (now - connection.lastHeardMs > m_settings.silenceLimitMs)
            connection.socket->abort();
        else
            connection.socket->ping();
    }
}

std::optional<RoomSong> RoomServer::resolveSong(const QString &hash) const
{
    const DemoSong *song = m_catalogue.songByHash(hash);
    if (!song)
        return std::nullopt;
    RoomSong roomSong;
    roomSong.hash = song->hash;
    roomSong.title = song->title;
    roomSong.singer = m_catalogue.singerNames(*song, QStringLiteral("、"));
    roomSong.album = m_catalogue.album(*song).name;
    // The text drops part seconds; lengthMs below keeps the exact length.
    roomSong.duration = minutesAndSeconds(song->lengthMs());
    roomSong.cover = m_links.cover(song->coverKey(), 400);
    roomSong.url = m_links.audio(*song);
    roomSong.lengthMs = song->lengthMs();
    return roomSong;
}
