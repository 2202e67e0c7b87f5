#include "websocketclient.h"

#include "account/usermanager.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"
#include "player/playbackengine.h"
#include "playback/playlistmanager.h"
#include "roomprotocol.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cmath>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcTogether, "korvel.together")

// The room and the local player may differ by this much before the player is moved.
constexpr double driftToleranceMs = 3000;
// Song information early in a song restarts it only when the room is behind the local player by more than this:
// then the room has started the song over.
constexpr double restartBehindMs = 3000;
constexpr double startOverFraction = 0.05;

} // namespace

WebSocketClient::WebSocketClient(PlaylistManager *playlistManager, UserManager *userManager, QObject *parent)
    : WebSocketClient(playlistManager, userManager, RoomConnection::Timing(), parent)
{ }

WebSocketClient::WebSocketClient(
    PlaylistManager *playlistManager, UserManager *userManager, RoomConnection::Timing timing, QObject *parent)
    : QObject(parent)
    , m_playlistManager(playlistManager)
    , m_userManager(userManager)
    , m_link(timing, this)
{
    m_addNoticeTimeout.setSingleShot(true);
    m_addNoticeTimeout.setInterval(addNoticeTimeoutMs);
    m_joinStep.setSingleShot(true);
    m_joinStep.setInterval(joinDelayMs);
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
    connect(&m_addNoticeTimeout, &QTimer::timeout, this,
        [this] { endPendingAdd(tr("添加到一起听超时，请稍后重试")); });
    connect(&m_joinStep, &QTimer::timeout, this, &WebSocketClient::joinRoomData);
    m_songRetry.setSingleShot(true);
    m_songRetry.setInterval(songRetryDelayMs);
    connect(&m_songRetry, &QTimer::timeout, this, [this] {
        if (isConnected())
            requestCurrentSong();
    });
    if (m_playlistManager)
        connect(
            m_playlistManager, &PlaylistManager::togetherSongFailed, this, &WebSocketClient::retryCurrentSongFromRoom);
    m_monotonic.start();
    m_syncCheck.setInterval(syncCheckMs);
    m_syncCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_syncCheck, &QTimer::timeout, this, &WebSocketClient::checkDrift);
    connect(&m_clockProbe, &QTimer::timeout, this, &WebSocketClient::sendClockProbe);
    m_announcedStart.setSingleShot(true);
    m_announcedStart.setTimerType(Qt::PreciseTimer);
    connect(&m_announcedStart, &QTimer::timeout, this, &WebSocketClient::startAnnounced);
    m_readyPoll.setInterval(readyPollMs);
    connect(&m_readyPoll, &QTimer::timeout, this, &WebSocketClient::startIfReady);
}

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
    const bool roomChanged = roomid != m_roomid;
    m_roomid = roomid;
    m_userid = userid;
    if (roomChanged)
        Q_EMIT roomidChanged();
    const QUrl url = endpointFor(roomid, userid);
    const RoomConnection::State state = m_link.state();
    const bool differs = url != m_link.url();
    if (differs && state == RoomConnection::State::Connected)
        disconnectFromServer();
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
    Q_EMIT connectionStateChanged(ConnectionState(state));
}

void WebSocketClient::onConnected()
{
    m_currentSongHash.clear();
    m_clockOffset.reset();
    m_arrivalOffsetMs.reset();
    m_sync.reset();
    m_corrector.restart();
    m_syncCheck.start();
    Q_EMIT connectionStatusChanged(true);
    if (m_playlistManager)
        m_playlistManager->changeplaylisttype(PlaylistManager::TOGETHER);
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
    leaveTogetherMode();
}

void WebSocketClient::onDropped()
{
    Q_EMIT connectionStatusChanged(false);
    leaveTogetherMode();
}

void WebSocketClient::leaveTogetherMode()
{
    m_joinStep.stop();
    m_songRetry.stop();
    m_syncCheck.stop();
    m_clockProbe.stop();
    m_announcedStart.stop();
    m_readyPoll.stop();
    endPendingAdd(tr("连接已断开，歌曲未能添加"));
    clearMessages();
    m_corrector.restart();
    applyCorrectionRate(1.0);
    if (m_playlistManager) {
        m_playlistManager->engine()->setPitchFilterKept(false);
        m_playlistManager->setPaused(true);
        m_playlistManager->changeplaylisttype(PlaylistManager::NORMAL);
    }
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
    sendJson(RoomProtocol::request(m_userid, action, params));
}

void WebSocketClient::requestCurrentSong()
{
    sendAction(RoomProtocol::CurrentSong);
}

void WebSocketClient::addSongToTogether(const QString &songname, const QString &songhash, const QString &singername,
    const QString &albumname, const QString &duration, const QString &coverurl)
{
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
    m_feed.addLocalEcho({ m_userid, m_userManager ? m_userManager->nickname() : QString(),
        m_userManager ? m_userManager->avatarUrl() : QString(), text, QDateTime::currentSecsSinceEpoch() });
    Q_EMIT messagesUpdated();
    sendAction(RoomProtocol::Chat, { { QStringLiteral("message"), text } });
}

void WebSocketClient::onText(const QString &text)
{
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
    if (message.value(QLatin1String("type")).toString() == QLatin1String("heartbeat_ack"))
        return handleHeartbeatAck(message);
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
            handleProgress(data.toObject());
        break;
    case RoomProtocol::ChatRelay:
        if (data.isObject())
            handleChat(data.toObject());
        break;
    case RoomProtocol::Activity:
        if (message.value(QLatin1String("actions")).isArray())
            handleActivity(message.value(QLatin1String("actions")).toArray());
        return;
    default:
        handleErrorReply(message);
        break;
    }
    if (isConnected() && message.value(QLatin1String("actions")).isArray())
        handleActivity(message.value(QLatin1String("actions")).toArray());
}

void WebSocketClient::handleSongInfo(const QJsonObject &data)
{
    const RoomProtocol::SongInfo song = RoomProtocol::readSongInfo(data);
    if (song.timing.present && !takeTiming(song.songhash, song.timing, song.isPlaying))
        return;
    Q_EMIT songInfoUpdated(data);
    if (!m_playlistManager)
        return;
    if (song.songhash != m_currentSongHash)
        startNewSong(song);
    else
        followSameSong(song);
}

void WebSocketClient::startNewSong(const RoomProtocol::SongInfo &song)
{
    m_currentSongHash = song.songhash;
    m_announcedStart.stop();
    m_readyPoll.stop();
    if (song.timing.present)
        startFromRoomClock(song.timing, song.duration);
    else if (song.playedPercent > 0)
        m_playlistManager->setTogetherSeekPercent(song.playedPercent);
    m_playlistManager->playTogetherSongFromServer(
        song.songUrl, song.songname, song.songhash, song.singername, song.coverUrl, song.albumName, song.duration);
    // Someone joining a paused room waits at the room's position with the others, and so does everybody for a
    // start the room has announced; joining a playing room that sends its clock, the member starts once it can.
    if (!song.isPlaying)
        m_playlistManager->setPaused(true);
    else if (song.timing.present && !waitForAnnouncedStart())
        startWhenReady();
    else if (song.timing.present)
        m_playlistManager->setPaused(true);
}

void WebSocketClient::followSameSong(const RoomProtocol::SongInfo &song)
{
    if (!song.isPlaying) {
        m_announcedStart.stop();
        m_readyPoll.stop();
        m_playlistManager->setPaused(true);
        if (song.timing.present)
            holdAt(song.timing.positionMs);
        return;
    }
    qint64 lengthMs = RoomProtocol::songLengthMs(song.duration);
    const double local = m_playlistManager->getpercent();
    const double lengthForRestart = lengthMs > 0 ? double(lengthMs) : double(m_playlistManager->playerDuration());
    // Early in a song the room re-sends its information often (a join, an add); only a room that is well behind
    // the local player has started the song over.
    if (song.playedPercent < startOverFraction && (local - song.playedPercent) * lengthForRestart > restartBehindMs) {
        if (song.timing.present)
            startFromRoomClock(song.timing, song.duration);
        m_playlistManager->playTogetherSongFromServer(
            song.songUrl, song.songname, song.songhash, song.singername, song.coverUrl, song.albumName, song.duration);
        if (song.timing.present && waitForAnnouncedStart())
            m_playlistManager->setPaused(true);
        else if (song.timing.present)
            startWhenReady();
        return;
    }
    if (song.timing.present)
        return playOnWithRoomClock();
    m_playlistManager->setPaused(false);
    correctDrift(song.playedPercent, lengthMs);
}

void WebSocketClient::correctDrift(double roomFraction, qint64 lengthMs)
{
    const double local = m_playlistManager->getpercent();
    if (lengthMs > 0 && double(lengthMs) * std::fabs(local - roomFraction) > driftToleranceMs)
        m_playlistManager->seekToPercent(roomFraction);
}

void WebSocketClient::handleProgress(const QJsonObject &data)
{
    const RoomProtocol::PlayProgress progress = RoomProtocol::readProgress(data);
    if (progress.songhash.isEmpty() || !m_playlistManager)
        return;
    if (progress.timing.present && !takeTiming(progress.songhash, progress.timing, progress.isPlaying))
        return;
    if (progress.songhash != m_currentSongHash) {
        requestCurrentSong();
        return;
    }
    if (!progress.isPlaying) {
        m_announcedStart.stop();
        m_readyPoll.stop();
        m_playlistManager->setPaused(true);
        if (progress.timing.present)
            holdAt(progress.timing.positionMs);
        return;
    }
    if (progress.timing.present)
        return playOnWithRoomClock();
    m_playlistManager->setPaused(false);
    if (m_playlistManager->getpercent() > 0)
        correctDrift(progress.playedPercent, m_playlistManager->playerDuration());
}

void WebSocketClient::handleSongList(const QJsonObject &message)
{
    const QJsonValue playlist = message.value(QLatin1String("playlist"));
    if (playlist.isArray() && m_playlistManager)
        m_playlistManager->syncTogetherPlaylistFromServer(playlist.toArray());
    const QJsonValue songInfo = message.value(QLatin1String("song_info"));
    if (songInfo.isObject())
        handleSongInfo(songInfo.toObject());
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
        clients.replace(i, client);
    }
    if (message.value(QLatin1String("client_list")).isArray())
        message.insert(QStringLiteral("client_list"), clients);
    Q_EMIT clientListUpdated(message);
}

void WebSocketClient::handleChat(const QJsonObject &data)
{
    const RoomFeed::Chat chat = RoomFeed::readChat(data);
    m_feed.addChat(chat);
    Q_EMIT messagesUpdated();
    Q_EMIT chatMessageReceived(chat.userid, chat.nickname, Net::webUrlOrEmpty(chat.avatarUrl), chat.message, chat.time);
}

void WebSocketClient::handleActivity(const QJsonArray &actions)
{
    if (m_feed.addActivity(actions))
        Q_EMIT messagesUpdated();
    Q_EMIT roomActionsReceived(actions);
}

void WebSocketClient::handleErrorReply(const QJsonObject &message)
{
    if (message.value(QLatin1String("status")).toString() != QLatin1String("error"))
        return;
    m_pendingAddNotice = false;
    m_addNoticeTimeout.stop();
    Q_EMIT serverNotice(message.value(QLatin1String("message")).toString(), QStringLiteral("error"));
}

// The local player could not play the room's song: it waits, paused, for the room to name its song again.
void WebSocketClient::retryCurrentSongFromRoom()
{
    if (!isConnected())
        return;
    if (m_currentSongHash != m_failedSongHash) {
        m_failedSongHash = m_currentSongHash;
        m_songFailures = 0;
    }
    if (++m_songFailures > maxSongRetries) {
        qCWarning(lcTogether) << "一起听 - 当前歌曲无法播放，等待房间切歌:" << m_currentSongHash;
        return;
    }
    m_currentSongHash.clear();
    m_songRetry.start();
}

bool WebSocketClient::takeTiming(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing)
{
    if (!m_sync.take(songhash, timing, playing))
        return false;
    // The state cannot have arrived before the server sent it: the offset is at least this.
    const qint64 arrival = timing.serverTimeMs - QDateTime::currentMSecsSinceEpoch();
    m_arrivalOffsetMs = m_arrivalOffsetMs ? qMax(*m_arrivalOffsetMs, arrival) : arrival;
    // This server tells its clock: measure the offset, quickly at first, and make up small drifts by speed with the
    // pitch filter in place throughout.
    if (m_playlistManager)
        m_playlistManager->engine()->setPitchFilterKept(true);
    if (!m_clockProbe.isActive()) {
        m_probesLeft = clockProbesAtStart;
        m_clockProbe.start(clockProbeMs);
        sendClockProbe();
    }
    return true;
}

qint64 WebSocketClient::serverNow() const
{
    const qint64 local = QDateTime::currentMSecsSinceEpoch();
    if (m_clockOffset.hasEstimate())
        return m_clockOffset.serverNow(local);
    return local + m_arrivalOffsetMs.value_or(0);
}

qint64 WebSocketClient::playerOffsetMs() const
{
    if (!m_playlistManager || !m_sync.hasState(m_currentSongHash) || !m_playlistManager->isPlayerPlaying())
        return 0;
    return m_playlistManager->playerPosition() - m_sync.expectedMs(serverNow());
}

qint64 WebSocketClient::expectedRoomPositionMs() const
{
    return m_sync.hasState(m_currentSongHash) ? m_sync.expectedMs(serverNow()) : -1;
}

// A song started from the room's clock begins where the room will be once the player has loaded it.
void WebSocketClient::startFromRoomClock(const RoomProtocol::RoomTiming &timing, const QString &duration)
{
    const qint64 lengthMs = timing.durationMs > 0 ? timing.durationMs : RoomProtocol::songLengthMs(duration);
    const qint64 start = m_sync.songStartMs(serverNow());
    // Only a song that is to play at once tells how long loading takes.
    const bool playsAtOnce = m_sync.roomPlaying() && !m_sync.startsInMs(serverNow());
    m_songRequestedMs = playsAtOnce ? std::optional<qint64>(m_monotonic.elapsed()) : std::nullopt;
    m_playingSinceMs.reset();
    if (lengthMs > 0 && start > 0)
        m_playlistManager->setTogetherSeekPercent(double(start) / double(lengthMs));
    m_corrector.restart();
}

// A paused room waits at one position, so that the resume starts everybody together. Nobody hears a paused player
// move, so it is put at the very position.
void WebSocketClient::holdAt(qint64 positionMs)
{
    moveWhilePaused(positionMs);
}

// A member that was paused plays on from where the room is by now: the resume spent a while on its way, and the
// player a while starting.
void WebSocketClient::playOnWithRoomClock()
{
    if (waitForAnnouncedStart()) {
        holdAt(m_sync.startMs(serverNow()));
        m_playlistManager->setPaused(true);
        return;
    }
    // A start already on its way (the member waits until it could play, or for the moment it chose) goes on.
    if (m_readyPoll.isActive() || m_announcedStart.isActive())
        return;
    if (m_playlistManager->isPaused())
        return startWhenReady();
    m_playlistManager->setPaused(false);
    checkDrift();
}

bool WebSocketClient::waitForAnnouncedStart()
{
    const std::optional<qint64> startsIn = m_sync.startsInMs(serverNow());
    if (!startsIn)
        return false;
    m_announcedStart.start(int(*startsIn));
    return true;
}

// The announced moment has come: everybody plays on from the same place now. A player that could not play yet
// (still loading, buffering or seeking), or a moment that came late (a busy machine), starts once it can, from
// where the room is by then.
void WebSocketClient::startAnnounced()
{
    if (!m_playlistManager || !isConnected() || !m_sync.hasState(m_currentSongHash) || !m_sync.roomPlaying())
        return;
    const qint64 late = m_sync.expectedMs(serverNow()) - m_playlistManager->playerPosition();
    if (!playerReady() || late > DriftCorrector::toleranceMs)
        return startWhenReady();
    m_corrector.restart();
    m_playingSinceMs.reset();
    m_playlistManager->setPaused(false);
}

void WebSocketClient::startWhenReady()
{
    m_playlistManager->setPaused(true);
    m_readyPoll.start();
    startIfReady();
}

// Started at once, a member that has just loaded would be behind by however long it takes to start playing, and
// would seek again; paused at where the room will be a moment later, it starts with it.
void WebSocketClient::startIfReady()
{
    if (!m_playlistManager || !isConnected() || !m_sync.hasState(m_currentSongHash) || !m_sync.roomPlaying()) {
        m_readyPoll.stop();
        return;
    }
    if (!playerReady())
        return;
    m_readyPoll.stop();
    if (m_songRequestedMs)
        m_sync.learnLoadTime(m_monotonic.elapsed() - *std::exchange(m_songRequestedMs, std::nullopt));
    moveWhilePaused(m_sync.expectedMs(serverNow() + readyStartLeadMs) + m_sync.startLeadMs());
    m_announcedStart.start(readyStartLeadMs);
}

bool WebSocketClient::playerReady() const
{
    const PlaybackEngine *engine = m_playlistManager->engine();
    return engine->hasSource() && engine->duration() > 0 && engine->mediaStatus() == PlaybackEngine::LoadedMedia
        && !engine->isSeeking();
}

void WebSocketClient::moveWhilePaused(qint64 positionMs)
{
    if (std::llabs(m_playlistManager->playerPosition() - positionMs) > holdToleranceMs)
        m_playlistManager->seekPlayerTo(positionMs);
}

// The engine's position is what the sound card plays now (mpv counts the output's latency off it): compared with
// the room's, it says how far the member is off as a listener hears it.
void WebSocketClient::checkDrift()
{
    if (!m_playlistManager)
        return;
    const bool following = m_sync.hasState(m_currentSongHash) && m_sync.roomPlaying() && playerPlays();
    if (!following) {
        // Paused, loading or buffering: whatever was being made up starts again from where the player is then.
        m_corrector.restart();
        applyCorrectionRate(1.0);
        return;
    }
    const qint64 room = m_sync.expectedMs(serverNow());
    const DriftCorrector::Step step = m_corrector.check(m_playlistManager->playerPosition() - room, room,
        m_monotonic.elapsed(), m_playlistManager->engine()->isBuffering());
    applyCorrectionRate(step.rate);
    if (step.seekTo)
        m_playlistManager->seekPlayerTo(*step.seekTo);
    m_sync.setSeekLead(m_corrector.seekLeadMs());
    m_sync.setStartLead(m_corrector.startLeadMs());
}

// Only the player's speed, not the speed the user chose: the bar shows 1.0x in a room all along.
void WebSocketClient::applyCorrectionRate(double rate)
{
    PlaybackEngine *engine = m_playlistManager ? m_playlistManager->engine() : nullptr;
    if (engine && engine->playbackRate() != rate)
        engine->setPlaybackRate(rate);
}

bool WebSocketClient::playerPlays()
{
    if (!m_playlistManager->isPlayerPlaying()) {
        m_playingSinceMs.reset();
        return false;
    }
    if (!m_playingSinceMs) {
        m_playingSinceMs = m_monotonic.elapsed();
        // The sound takes a moment to get going, during which the position lags: judged once it has.
        m_corrector.started(*m_playingSinceMs);
        if (m_songRequestedMs)
            m_sync.learnLoadTime(*m_playingSinceMs - *std::exchange(m_songRequestedMs, std::nullopt));
    }
    return true;
}

void WebSocketClient::sendClockProbe()
{
    if (m_probesLeft > 0 && --m_probesLeft == 0)
        m_clockProbe.setInterval(clockRefreshMs);
    m_link.sendHeartbeat();
}

void WebSocketClient::handleHeartbeatAck(const QJsonObject &message)
{
    const QJsonValue server = message.value(QLatin1String("server_time_ms"));
    const QJsonValue sent = message.value(QLatin1String("client_time_ms"));
    if (server.isDouble() && sent.isDouble())
        m_clockOffset.addSample(
            qint64(sent.toDouble()), qint64(server.toDouble()), QDateTime::currentMSecsSinceEpoch());
}
