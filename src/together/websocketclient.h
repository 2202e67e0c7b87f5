// The listen-together room client as QML sees it: joining and leaving a room, the room's requests, the member list,
// chat and activity, and the room list. The link itself is RoomConnection's; what the room says about its songs and
// its play state goes out as parsed room events, which the room playback follows (wired above, in playback/).
#pragma once

#include "roomconnection.h"
#include "roomfeed.h"
#include "roomlistrequest.h"
#include "roomprotocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

class UserManager;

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

    explicit WebSocketClient(UserManager *userManager, QObject *parent = nullptr);
    WebSocketClient(UserManager *userManager, RoomConnection::Timing timing, QObject *parent);

    bool isConnected() const { return m_link.state() == RoomConnection::State::Connected; }
    ConnectionState connectionState() const { return ConnectionState(m_link.state()); }
    QString url() const { return m_link.url().toString(); }
    QString Getroomid() const { return m_roomid; }
    QVariantList roomList() const { return m_roomList; }
    QVariantList messages() const { return m_feed.entries(); }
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
    // Asks the room for its current song; the answer comes as songAnnounced.
    void requestCurrentSong();
    // A heartbeat out of turn, whose answer comes as clockSampled.
    void sendClockProbe() { m_link.sendHeartbeat(); }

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

    // The room events the local player follows: the connection to a room is up, or has ended (left or lost); the
    // room's song with its play state, its progress, its song list; a heartbeat answered with the server's clock.
    void roomEntered();
    void roomLeft();
    void songAnnounced(const RoomProtocol::SongInfo &song);
    void progressReported(const RoomProtocol::PlayProgress &progress);
    void songListReceived(const QJsonArray &list);
    void clockSampled(qint64 sentMs, qint64 serverMs, qint64 receivedMs);

private:
    QUrl endpointFor(const QString &roomid, const QString &userid) const;
    void onStateChanged(RoomConnection::State state);
    void onConnected();
    void onDropped();
    void leaveRoom();
    void joinRoomData();
    void onText(const QString &text);
    void sendAction(int action, const QJsonObject &params = QJsonObject());
    void clearMessages();
    void endPendingAdd(const QString &errorText);

    void handleServerMessage(const QJsonObject &message);
    void handleSongInfo(const QJsonObject &data);
    void handleHeartbeatAck(const QJsonObject &message);
    void handleSongList(const QJsonObject &message);
    void handleMemberList(QJsonObject message);
    void handleChat(const QJsonObject &data);
    void handleActivity(const QJsonArray &actions);
    void handleErrorReply(const QJsonObject &message);

    QPointer<UserManager> m_userManager;
    RoomConnection m_link;
    RoomListRequest m_roomListRequest;
    RoomFeed m_feed;
    QVariantList m_roomList;
    QString m_roomid;
    QString m_userid;
    bool m_pendingAddNotice = false;
    QTimer m_addNoticeTimeout;
    QTimer m_joinStep;
};
