// The listen-together room client as QML sees it: joining and leaving a room, the room's requests, the member list,
// chat and activity, and the room list. The link itself is RoomConnection's; the shared playback is
// PlaylistManager's together mode, which this client drives from the server's broadcasts.
#pragma once

#include "clockoffset.h"
#include "roomconnection.h"
#include "roomfeed.h"
#include "roomlistrequest.h"
#include "driftcorrector.h"
#include "roomsync.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

class PlaylistManager;
class UserManager;

namespace RoomProtocol {
struct SongInfo;
struct PlayProgress;
} // namespace RoomProtocol

class WebSocketClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString Roomid READ Getroomid NOTIFY roomidChanged)
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(QVariantList roomList READ roomList NOTIFY roomListUpdated)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesUpdated)

public:
    // QML compares the state with these numbers.
    enum ConnectionState { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };
    Q_ENUM(ConnectionState)

    // How long the loading notice of an add waits for the room's answer.
    static constexpr int addNoticeTimeoutMs = 10000;
    static constexpr int joinDelayMs = 100;
    // A room song the local player cannot play is asked for again after this pause, a few times at most.
    static constexpr int songRetryDelayMs = 1000;
    static constexpr int maxSongRetries = 3;
    // With a room that sends its play clock: how often the player is compared with the room, and the heartbeats
    // that measure the clock offset, quickly after the first timed state and then now and then.
    static constexpr int syncCheckMs = 100;
    static constexpr int clockProbeMs = 250;
    static constexpr int clockProbesAtStart = 8;
    static constexpr int clockRefreshMs = 10000;
    // A paused member further than this from the room's position is moved there.
    static constexpr qint64 holdToleranceMs = 10;
    // A member that is to play with a room already playing loads the song paused; once it could play, it moves to
    // where the room will be this much later and starts then. How often it looks whether it could play.
    static constexpr int readyStartLeadMs = 150;
    static constexpr int readyPollMs = 10;

    WebSocketClient(PlaylistManager *playlistManager, UserManager *userManager, QObject *parent = nullptr);
    WebSocketClient(
        PlaylistManager *playlistManager, UserManager *userManager, RoomConnection::Timing timing, QObject *parent);

    bool isConnected() const { return m_link.state() == RoomConnection::State::Connected; }
    ConnectionState connectionState() const { return ConnectionState(m_link.state()); }
    QString url() const { return m_link.url().toString(); }
    QString Getroomid() const { return m_roomid; }
    QVariantList roomList() const { return m_roomList; }
    QVariantList messages() const { return m_feed.entries(); }
    QString currentSongHash() const { return m_currentSongHash; }
    bool hasClockEstimate() const { return m_clockOffset.hasEstimate(); }
    qint64 clockOffsetMs() const { return m_clockOffset.offsetMs(); }
    // The room's position now, when the room sends its play clock; -1 otherwise.
    qint64 expectedRoomPositionMs() const;
    // The player ahead of the room (negative: behind) while it follows the room's clock; 0 otherwise.
    qint64 playerOffsetMs() const;
    // Seeks made to follow the room, and the speed the player plays at to make up a small drift.
    int driftCorrections() const { return m_corrector.seeks(); }
    double correctionRate() const { return m_corrector.rate(); }
    // How long the loading notice of an add waits for the room's answer (addNoticeTimeoutMs unless set).
    void setAddNoticeTimeout(int milliseconds) { m_addNoticeTimeout.setInterval(milliseconds); }

    Q_INVOKABLE void setUrl(const QString &roomid, const QString &userid);
    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void disconnectFromServer();
    Q_INVOKABLE void sendJson(const QJsonObject &json);
    Q_INVOKABLE void setAutoReconnect(bool enable) { m_link.setAutoReconnect(enable); }
    Q_INVOKABLE void setHeartbeatInterval(int seconds) { m_link.setHeartbeatInterval(seconds); }

    Q_INVOKABLE void addSongToTogether(const QString &songname, const QString &songhash, const QString &singername,
        const QString &albumname, const QString &duration, const QString &coverurl);
    Q_INVOKABLE void removeSongFromTogether(const QString &songhash);
    Q_INVOKABLE void playNextTogether();
    Q_INVOKABLE void pauseTogether();
    Q_INVOKABLE void resumeTogether();
    Q_INVOKABLE void playTogetherByHash(const QString &songhash);
    Q_INVOKABLE void upSongByHash(const QString &songhash);
    Q_INVOKABLE void requestPlaylist();
    Q_INVOKABLE void requestClientList();
    Q_INVOKABLE void fetchRoomList();
    Q_INVOKABLE void sendChatMessage(const QString &message);

public Q_SLOTS:
    void sendString(const QString &message);

Q_SIGNALS:
    void connectionStatusChanged(bool connected);
    void connectionStateChanged(WebSocketClient::ConnectionState state);
    void urlChanged(const QString &url);
    void roomidChanged();
    void connectFail();
    void messageReceived(const QString &message);
    void jsonReceived(const QJsonObject &json);
    void binaryReceived(const QByteArray &data);
    void errorOccurred(const QString &error);
    void logMessage(const QString &log);
    void songInfoUpdated(const QJsonObject &data);
    void clientListUpdated(const QJsonObject &data);
    void roomListUpdated();
    void messagesUpdated();
    void chatMessageReceived(const QString &userid, const QString &nickname, const QString &avatarUrl,
        const QString &message, qlonglong timestamp);
    void roomActionsReceived(const QJsonArray &actions);
    void serverNotice(const QString &message, const QString &mode);

private:
    QUrl endpointFor(const QString &roomid, const QString &userid) const;
    void onStateChanged(RoomConnection::State state);
    void onConnected();
    void onDropped();
    void leaveTogetherMode();
    void joinRoomData();
    void onText(const QString &text);
    void sendAction(int action, const QJsonObject &params = QJsonObject());
    void requestCurrentSong();
    void clearMessages();
    void endPendingAdd(const QString &errorText);

    void handleServerMessage(const QJsonObject &message);
    void handleSongInfo(const QJsonObject &data);
    void startNewSong(const RoomProtocol::SongInfo &song);
    void followSameSong(const RoomProtocol::SongInfo &song);
    void correctDrift(double roomFraction, qint64 lengthMs);
    bool takeTiming(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing);
    void startFromRoomClock(const RoomProtocol::RoomTiming &timing, const QString &duration);
    void holdAt(qint64 positionMs);
    void playOnWithRoomClock();
    // A start the room announced ahead: the player waits, paused at the room's position, until then.
    bool waitForAnnouncedStart();
    void startAnnounced();
    // The room plays and the member is to join in: paused until the player could play, then started together.
    void startWhenReady();
    void startIfReady();
    bool playerReady() const;
    void moveWhilePaused(qint64 positionMs);
    void checkDrift();
    bool playerPlays();
    void applyCorrectionRate(double rate);
    qint64 serverNow() const;
    void handleHeartbeatAck(const QJsonObject &message);
    void sendClockProbe();
    void handleProgress(const QJsonObject &data);
    void handleSongList(const QJsonObject &message);
    void handleMemberList(QJsonObject message);
    void handleChat(const QJsonObject &data);
    void handleActivity(const QJsonArray &actions);
    void handleErrorReply(const QJsonObject &message);
    void retryCurrentSongFromRoom();

    QPointer<PlaylistManager> m_playlistManager;
    QPointer<UserManager> m_userManager;
    RoomConnection m_link;
    RoomListRequest m_roomListRequest;
    RoomFeed m_feed;
    QVariantList m_roomList;
    QString m_roomid;
    QString m_userid;
    QString m_currentSongHash;
    bool m_pendingAddNotice = false;
    QTimer m_addNoticeTimeout;
    QTimer m_joinStep;
    QTimer m_songRetry;
    QString m_failedSongHash;
    int m_songFailures = 0;
    ClockOffset m_clockOffset;
    // Until a heartbeat has come back: the least delay the timed states themselves allow.
    std::optional<qint64> m_arrivalOffsetMs;
    RoomSync m_sync;
    DriftCorrector m_corrector;
    QTimer m_syncCheck;
    QTimer m_clockProbe;
    QTimer m_announcedStart;
    QTimer m_readyPoll;
    int m_probesLeft = 0;
    QElapsedTimer m_monotonic;
    std::optional<qint64> m_playingSinceMs;
    // When the song now loading was asked for from the room's clock.
    std::optional<qint64> m_songRequestedMs;
};
