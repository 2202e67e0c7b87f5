// A real WebSocket room server on 127.0.0.1 for staging what the demo room server never does: silence, late or
// hostile answers, dropped links. It records what members send and sends what a test tells it to.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>

class TestRoomServer : public QObject
{
    Q_OBJECT

public:
    struct Received
    {
        qint64 atMs = 0; // since the server started
        QJsonObject message;
    };
    // Called for every request that carries an "action"; may answer through send().
    using Responder = std::function<void(const QJsonObject &request)>;

    explicit TestRoomServer(QObject *parent = nullptr);
    ~TestRoomServer() override;

    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return m_server.serverPort(); }
    // As the player's room server setting writes it.
    QString host() const;

    // Sends to every connected member.
    void send(const QJsonObject &message);
    // Drops every member without a closing handshake.
    void dropAll();
    int memberCount() const;
    QUrl lastRequestUrl() const { return m_lastRequestUrl; }

    // Like the demo room server, answers every heartbeat unless told to stay silent.
    void setAnswersHeartbeats(bool answer) { m_answersHeartbeats = answer; }
    // Answers heartbeats as a newer room server does, with its own clock, set aheadMs ahead of this machine's, and
    // the member's send time; each answer is held back by the next of delaysMs in turn, as on a slow downlink.
    void setTimedHeartbeats(qint64 aheadMs, const QList<int> &delaysMs);
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // Actions of the requests received so far, in order; heartbeats have none and are not listed.
    QList<int> actions() const;
    int count(int action) const;
    QList<Received> received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    qint64 elapsedMs() const;

Q_SIGNALS:
    void memberJoined();

private:
    void accept();
    void answerHeartbeat(QWebSocket *socket, const QJsonObject &heartbeat);

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_members;
    QList<Received> m_received;
    Responder m_responder;
    QUrl m_lastRequestUrl;
    qint64 m_startMs = 0;
    bool m_answersHeartbeats = true;
    bool m_timedHeartbeats = false;
    qint64 m_clockAheadMs = 0;
    QList<int> m_heartbeatDelaysMs;
    int m_heartbeatsAnswered = 0;
};
