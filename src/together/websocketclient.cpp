/*
 * Keeps one user's session in a listen-together room over a single link and turns the room's JSON
 * messages into signals. setUrl builds the address and connects; once the link is up, a short
 * timer asks for the song list, the members and the current song. Requests go out through
 * sendAction, while incoming text passes from onText to handleServerMessage, which picks a handler
 * by action number. Leaving and losing the connection both end in leaveRoom, which clears what
 * belonged to that stay. The pending-add flag and its timer are shared by the add request, the
 * song list, error replies and leaveRoom.
 */
#include "websocketclient.h"

#include "account/usermanager.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"

#include <QDateTime>
#include <QJsonDocument>

WebSocketClient::WebSocketClient(UserManager *userManager, QObject *parent)
    : WebSocketClient(userManager, RoomConnection::Timing(), parent)
{ }

WebSocketClient::WebSocketClient(UserManager *userManager, RoomConnection::Timing timing, QObject *parent)
    : QObject(parent)
    , m_userManager(userManager)
    , m_link(timing, this)
{
    m_addNoticeTimeout.setSingleShot(true);
    m_addNoticeTimeout.setInterval(addNoticeTimeoutMs);
    m_joinStep.setSingleShot(true);
    m_joinStep.setInterval(joinDelayMs);
    // The link has its address before the signals below are connected, so this first reset reaches
    // none of the handlers here.
    m_link.reset(QUrl(ServiceEndpoints::roomWebSocketUrl()));
    connect(&m_link, &RoomConnection::stateChanged, this, &WebSocketClient::onStateChanged);
    connect(&m_link, &RoomConnection::connected, this, &WebSocketClient::onConnected);
    connect(&m_link, &RoomConnection::dropped, this, &WebSocketClient::onDropped);
    connect(&m_link, &RoomConnection::connectFail, this, &WebSocketClient::connectFail);
    connect(&m_link, &RoomConnection::textReceived, this, &WebSocketClient::onText);
    connect(&m_link, &RoomConnection::binaryReceived, this, &WebSocketClient::binaryReceived);
    connect(&m_link, &RoomConnection::errorOccurred, this, &WebSocketClient::errorOccurred);
    connect(&m_link, &RoomConnection::logMessage, this, &WebSocketClient::logMessage);
    connect(&m_roomListRequest, &RoomListRequest::received, this, [this](const QVariantList &rooms) {
        m_roomList = rooms;
        Q_EMIT roomListUpdated();
    });
    connect(&m_addNoticeTimeout, &QTimer::timeout, this, [this] { endPendingAdd(tr("添加到一起听超时，请稍后重试")); });
    connect(&m_joinStep, &QTimer::timeout, this, &WebSocketClient::joinRoomData);
}

// Nickname and avatar are part of the address, empty when nobody is logged in. A login or a new
// nickname therefore makes setUrl see a different address even for the same room.
QUrl WebSocketClient::endpointFor(const QString &roomid, const QString &userid) const
{
    const bool loggedIn = m_userManager && m_userManager->isLoggedIn();
    return Net::withQuery(QUrl(ServiceEndpoints::roomWebSocketUrl()),
        { { QStringLiteral("userid"), userid }, { QStringLiteral("roomid"), roomid },
            { QStringLiteral("nickname"), loggedIn ? m_userManager->nickname() : QString() },
            { QStringLiteral("avatar"), loggedIn ? m_userManager->avatarUrl() : QString() } });
}

void WebSocketClient::setUrl(const QString &roomid, const QString &userid)
{
    // Compared before m_roomid is overwritten, as the old id is gone after the next line.
    const bool roomChanged = roomid != m_roomid;
    m_roomid = roomid;
    m_userid = userid;
    if (roomChanged)
        Q_EMIT roomidChanged();
    const QUrl url = endpointFor(roomid, userid);
    const RoomConnection::State state = m_link.state();
    const bool differs = url != m_link.url();
    // The old room is left while the link still holds its address, so listeners hear roomLeft and
    // the feed is emptied before the new address is set.
    if (differs && state == RoomConnection::State::Connected)
        disconnectFromServer();
    // The same address on a link that is connecting, connected or reconnecting needs nothing. The
    // same address on a disconnected link goes on and connects again.
    if (!differs && state != RoomConnection::State::Disconnected)
        return;
    m_link.reset(url);
    Q_EMIT urlChanged(url.toString());
    connectToServer();
}

void WebSocketClient::connectToServer()
{
    m_link.connectToServer();
}

void WebSocketClient::onStateChanged(RoomConnection::State state)
{
    // The cast keeps the number, so ConnectionState must number its states exactly as
    // RoomConnection::State does.
    Q_EMIT connectionStateChanged(ConnectionState(state));
}

void WebSocketClient::onConnected()
{
    Q_EMIT connectionStatusChanged(true);
    Q_EMIT roomEntered();
    // Listeners of roomEntered run first; the three join requests follow joinDelayMs (100 ms)
    // later.
    m_joinStep.start();
}

void WebSocketClient::joinRoomData()
{
    if (!isConnected())
        return;
    requestPlaylist();
    requestClientList();
    requestCurrentSong();
}

void WebSocketClient::disconnectFromServer()
{
    m_link.leave();
    Q_EMIT connectionStatusChanged(false);
    leaveRoom();
}

void WebSocketClient::onDropped()
{
    Q_EMIT connectionStatusChanged(false);
    leaveRoom();
}

// A connection lost within 100 ms of being made cancels the join requests here. roomLeft goes out
// last, so its listeners find the messages already empty. m_roomid and m_userid stay as they were.
void WebSocketClient::leaveRoom()
{
    m_joinStep.stop();
    endPendingAdd(tr("连接已断开，歌曲未能添加"));
    clearMessages();
    Q_EMIT roomLeft();
}

void WebSocketClient::clearMessages()
{
    m_feed.clear();
    Q_EMIT messagesUpdated();
}

void WebSocketClient::sendJson(const QJsonObject &json)
{
    m_link.send(RoomProtocol::toText(json));
}

void WebSocketClient::sendString(const QString &message)
{
    m_link.send(message);
}

void WebSocketClient::sendAction(int action, const QJsonObject &params)
{
    // The user id is the one given to the last setUrl call, and is empty before the first.
    sendJson(RoomProtocol::request(m_userid, action, params));
}

void WebSocketClient::requestCurrentSong()
{
    sendAction(RoomProtocol::CurrentSong);
}

void WebSocketClient::addSongToTogether(const QString &songname, const QString &songhash, const QString &singername,
    const QString &albumname, const QString &duration, const QString &coverurl)
{
    // Adds share one flag and one timer. With the default 10 s, adds at 0 s and 6 s time out
    // together at 16 s, and the first answer settles both.
    m_pendingAddNotice = true;
    m_addNoticeTimeout.start();
    Q_EMIT serverNotice(tr("正在添加到一起听..."), QStringLiteral("loading"));
    sendAction(RoomProtocol::AddSong,
        { { QStringLiteral("songname"), songname }, { QStringLiteral("songhash"), songhash },
            { QStringLiteral("singername"), singername }, { QStringLiteral("albumname"), albumname },
            { QStringLiteral("duration"), duration }, { QStringLiteral("coverurl"), coverurl } });
}

// The loading notice of an add never outlives its chance of an answer.
void WebSocketClient::endPendingAdd(const QString &errorText)
{
    // Without this check, every disconnect would show an add error, even when no add was waiting.
    if (!m_pendingAddNotice)
        return;
    m_pendingAddNotice = false;
    m_addNoticeTimeout.stop();
    Q_EMIT serverNotice(errorText, QStringLiteral("error"));
}

void WebSocketClient::removeSongFromTogether(const QString &songhash)
{
    sendAction(RoomProtocol::RemoveSong, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::playNextTogether()
{
    sendAction(RoomProtocol::PlayNext);
}

void WebSocketClient::pauseTogether()
{
    sendAction(RoomProtocol::Pause);
}

void WebSocketClient::resumeTogether()
{
    sendAction(RoomProtocol::Resume);
}

void WebSocketClient::playTogetherByHash(const QString &songhash)
{
    sendAction(RoomProtocol::PlayByHash, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::upSongByHash(const QString &songhash)
{
    sendAction(RoomProtocol::MoveUp, { { QStringLiteral("songhash"), songhash } });
}

void WebSocketClient::requestPlaylist()
{
    sendAction(RoomProtocol::SongList);
}

void WebSocketClient::requestClientList()
{
    sendAction(RoomProtocol::MemberList);
}

void WebSocketClient::fetchRoomList()
{
    m_roomListRequest.fetch(QUrl(ServiceEndpoints::roomListUrl()));
}

void WebSocketClient::sendChatMessage(const QString &message)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    // The echo enters the feed before the request is sent, so the sender sees the line without
    // waiting for the room. "  hi " is echoed and sent as "hi", and its time is in seconds, not
    // milliseconds.
    m_feed.addLocalEcho({ m_userid, m_userManager ? m_userManager->nickname() : QString(),
        m_userManager ? m_userManager->avatarUrl() : QString(), text, QDateTime::currentSecsSinceEpoch() });
    Q_EMIT messagesUpdated();
    sendAction(RoomProtocol::Chat, { { QStringLiteral("message"), text } });
}

void WebSocketClient::onText(const QString &text)
{
    // Raw text is passed on whatever it holds; text that yields no object, or an empty one, goes
    // no further than this signal.
    Q_EMIT messageReceived(text);
    const QJsonObject message = RoomProtocol::parseObject(text);
    if (message.isEmpty())
        return;
    Q_EMIT jsonReceived(message);
    handleServerMessage(message);
}

void WebSocketClient::handleServerMessage(const QJsonObject &message)
{
    // A handler below may leave the room; what the message still carries is then for nobody.
    if (!isConnected())
        return;
    // Heartbeat answers are told by their type and return before any action number is looked at.
    if (message.value(QLatin1String("type")).toString() == QLatin1String("heartbeat_ack"))
        return handleHeartbeatAck(message);
    // A missing or non-integer action becomes -1 rather than 0, so it cannot pass for an action
    // numbered 0.
    const int action = message.value(QLatin1String("action")).toInt(-1);
    const QJsonValue data = message.value(QLatin1String("data"));
    switch (action) {
    case RoomProtocol::CurrentSong:
    case RoomProtocol::SongChanged:
        if (data.isObject())
            handleSongInfo(data.toObject());
        break;
    case RoomProtocol::SongList:
    case RoomProtocol::SongListChanged:
        handleSongList(message);
        break;
    case RoomProtocol::MembersChanged:
    case RoomProtocol::MemberList:
        handleMemberList(message);
        break;
    case RoomProtocol::Progress:
        if (data.isObject())
            Q_EMIT progressReported(RoomProtocol::readProgress(data.toObject()));
        break;
    case RoomProtocol::ChatRelay:
        if (data.isObject())
            handleChat(data.toObject());
        break;
    case RoomProtocol::Activity:
        if (message.value(QLatin1String("actions")).isArray())
            handleActivity(message.value(QLatin1String("actions")).toArray());
        // Returns instead of breaking, because the code after the switch would handle the same
        // actions array a second time.
        return;
    default:
        handleErrorReply(message);
        break;
    }
    // Other messages may carry activity as well. The connection is checked again because a slot
    // run above may have disconnected, and the entries would then land in a feed leaveRoom has
    // just cleared.
    if (isConnected() && message.value(QLatin1String("actions")).isArray())
        handleActivity(message.value(QLatin1String("actions")).toArray());
}

void WebSocketClient::handleSongInfo(const QJsonObject &data)
{
    Q_EMIT songInfoUpdated(data);
    Q_EMIT songAnnounced(RoomProtocol::readSongInfo(data));
}

void WebSocketClient::handleSongList(const QJsonObject &message)
{
    // The list goes out before the song, so listeners know the new rows when the song is named.
    const QJsonValue playlist = message.value(QLatin1String("playlist"));
    if (playlist.isArray())
        Q_EMIT songListReceived(playlist.toArray());
    const QJsonValue songInfo = message.value(QLatin1String("song_info"));
    if (songInfo.isObject())
        handleSongInfo(songInfo.toObject());
    // The first song list to arrive while an add is pending counts as its answer. If a slot above
    // disconnected, leaveRoom has already cleared the flag and reported the error, so no success
    // follows.
    if (m_pendingAddNotice) {
        m_pendingAddNotice = false;
        m_addNoticeTimeout.stop();
        Q_EMIT serverNotice(tr("已添加到一起听"), QStringLiteral("success"));
    }
}

// Avatars come from other members: only web addresses reach the page.
void WebSocketClient::handleMemberList(QJsonObject message)
{
    QJsonArray clients = message.value(QLatin1String("client_list")).toArray();
    for (qsizetype i = 0; i < clients.size(); ++i) {
        QJsonObject client = clients.at(i).toObject();
        client.insert(
            QStringLiteral("avatar_url"), Net::webUrlOrEmpty(client.value(QLatin1String("avatar_url")).toString()));
        // at() gives a copy, so the changed member has to be put back into the array.
        clients.replace(i, client);
    }
    // A message without a member array goes out as it came, not with an invented empty list.
    if (message.value(QLatin1String("client_list")).isArray())
        message.insert(QStringLiteral("client_list"), clients);
    Q_EMIT clientListUpdated(message);
}

void WebSocketClient::handleChat(const QJsonObject &data)
{
    const RoomFeed::Chat chat = RoomFeed::readChat(data);
    m_feed.addChat(chat);
    // The feed already holds the chat when either signal is heard.
    Q_EMIT messagesUpdated();
    Q_EMIT chatMessageReceived(chat.userid, chat.nickname, Net::webUrlOrEmpty(chat.avatarUrl), chat.message, chat.time);
}

void WebSocketClient::handleActivity(const QJsonArray &actions)
{
    // messagesUpdated depends on what addActivity returns, while roomActionsReceived goes out for
    // every array.
    if (m_feed.addActivity(actions))
        Q_EMIT messagesUpdated();
    Q_EMIT roomActionsReceived(actions);
}

void WebSocketClient::handleErrorReply(const QJsonObject &message)
{
    if (message.value(QLatin1String("status")).toString() != QLatin1String("error"))
        return;
    // Clears the pending add directly instead of through endPendingAdd, since the server's error
    // text must be shown even when no add is waiting.
    m_pendingAddNotice = false;
    m_addNoticeTimeout.stop();
    Q_EMIT serverNotice(message.value(QLatin1String("message")).toString(), QStringLiteral("error"));
}

void WebSocketClient::handleHeartbeatAck(const QJsonObject &message)
{
    const QJsonValue server = message.value(QLatin1String("server_time_ms"));
    const QJsonValue sent = message.value(QLatin1String("client_time_ms"));
    // JSON numbers are read as doubles, which hold millisecond times exactly; a value like
    // 1700000000000 would not fit a 32-bit int. If either time is missing or not a number, no
    // sample is given.
    if (server.isDouble() && sent.isDouble())
        Q_EMIT clockSampled(qint64(sent.toDouble()), qint64(server.toDouble()), QDateTime::currentMSecsSinceEpoch());
}
