// The room server: WebSocket members under "/ws", the room list under "/rooms". Rooms are created by their first
// member and forgotten when the last one leaves.
#pragma once

#include "framecountingsocket.h"
#include "httpmessage.h"
#include "room.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class DemoCatalogue;
class MediaLinks;
class QWebSocket;

class RoomServer : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        Room::Settings room;
        int maxConnections = 2000;
        int maxMembersPerRoom = 100;
        int maxMessageBytes = 64 * 1024;
        int pingIntervalMs = 30000;
        int silenceLimitMs = 120000; // a member that sends nothing, not even a pong, for this long is dropped
        double messagesPerSecond = 10; // sustained rate of one member; bursts up to burstMessages
        double burstMessages = 30;
        // A member that sends more frames than this within one second (text, binary, pings and pongs alike) floods,
        // and is closed.
        int floodFramesPerSecond = 1000;
        // A member that does not read what it is sent is dropped once this much waits for it: its pongs and the
        // room's broadcasts would otherwise pile up in memory without end.
        qint64 maxUnsentBytes = 1024 * 1024;
        int unsentCheckIntervalMs = 1000;
    };

    RoomServer(const DemoCatalogue &catalogue, const MediaLinks &links, Settings settings, QObject *parent = nullptr);

    // Refuses a join before the WebSocket handshake: bad query items, a full room or a full server.
    std::optional<HttpResponse> checkJoin(const HttpRequest &request) const;
    // Takes ownership of an upgraded connection and seats it in its room; the transport under it, when known,
    // reports the pings it answers.
    void attach(QWebSocket *socket, FrameCountingSocket *transport = nullptr);
    HttpResponse roomList() const;

    int connectionCount() const { return int(m_connections.size()); }
    int roomCount() const { return int(m_rooms.size()); }
    quint64 handledMessageCount() const { return m_handledMessages; }

private:
    struct JoinRequest
    {
        QString roomId;
        RoomMember member;
    };
    struct Connection
    {
        QWebSocket *socket = nullptr;
        int memberId = 0;
        QString roomId;
        double tokens = 0;
        qint64 lastRefillMs = 0;
        qint64 lastHeardMs = 0;
        qint64 lastRefusalMs = -1000;
        qint64 frameWindowStartMs = 0;
        int framesInWindow = 0;
        bool flooding = false;
        QPointer<FrameCountingSocket> transport = nullptr;
    };

    static std::optional<JoinRequest> parseJoin(const QUrl &url, QString *problem);
    Room *roomFor(const QString &roomId);
    void receive(int memberId, const QString &text);
    bool takeToken(Connection &connection);
    // Counts one frame of the member; the one past the flood limit closes it.
    void countFrame(int memberId);
    void detach(int memberId);
    void sendTo(int memberId, const QString &text);
    void checkSilence();
    void dropMembersThatDoNotRead();
    bool isBacklogged(const Connection &connection) const;
    std::optional<RoomSong> resolveSong(const QString &hash) const;

    const DemoCatalogue &m_catalogue;
    const MediaLinks &m_links;
    Settings m_settings;
    QHash<QString, Room *> m_rooms;
    QHash<int, Connection> m_connections;
    int m_nextMemberId = 1;
    quint64 m_handledMessages = 0;
    QElapsedTimer m_clock;
    QTimer m_pingTimer;
    QTimer m_unsentTimer;
};
