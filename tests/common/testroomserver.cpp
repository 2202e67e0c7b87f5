#include "testroomserver.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>

TestRoomServer::TestRoomServer(QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("test room server"), QWebSocketServer::NonSecureMode)
{
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    connect(&m_server, &QWebSocketServer::newConnection, this, &TestRoomServer::accept);
}

TestRoomServer::~TestRoomServer()
{
    close();
}

bool TestRoomServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void TestRoomServer::close()
{
    dropAll();
    m_server.close();
}

QString TestRoomServer::host() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port());
}

qint64 TestRoomServer::elapsedMs() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_startMs;
}

void TestRoomServer::accept()
{
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_lastRequestUrl = socket->requestUrl();
        m_members.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            m_received.append({ elapsedMs(), message });
            if (message.value(QStringLiteral("type")) == QStringLiteral("heartbeat") && m_answersHeartbeats)
                answerHeartbeat(socket, message);
            if (message.contains(QStringLiteral("action")) && m_responder)
                m_responder(message);
        });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT memberJoined();
    }
}

void TestRoomServer::setTimedHeartbeats(qint64 aheadMs, const QList<int> &delaysMs)
{
    m_timedHeartbeats = true;
    m_clockAheadMs = aheadMs;
    m_heartbeatDelaysMs = delaysMs;
}

void TestRoomServer::answerHeartbeat(QWebSocket *socket, const QJsonObject &heartbeat)
{
    if (!m_timedHeartbeats) {
        socket->sendTextMessage(QStringLiteral("{\"type\":\"heartbeat_ack\"}"));
        return;
    }
    const QJsonObject ack { { QStringLiteral("type"), QStringLiteral("heartbeat_ack") },
        { QStringLiteral("server_time_ms"), QDateTime::currentMSecsSinceEpoch() + m_clockAheadMs },
        { QStringLiteral("client_time_ms"), heartbeat.value(QStringLiteral("timestamp")) } };
    const int delay = m_heartbeatDelaysMs.isEmpty()
        ? 0
        : m_heartbeatDelaysMs.at(m_heartbeatsAnswered++ % m_heartbeatDelaysMs.size());
    const QString text = QString::fromUtf8(QJsonDocument(ack).toJson(QJsonDocument::Compact));
    QTimer::singleShot(delay, socket, [socket, text] { socket->sendTextMessage(text); });
}

void TestRoomServer::send(const QJsonObject &message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    for (const QPointer<QWebSocket> &member : std::as_const(m_members)) {
        if (member && member->state() == QAbstractSocket::ConnectedState)
            member->sendTextMessage(text);
    }
}

void TestRoomServer::dropAll()
{
    for (const QPointer<QWebSocket> &member : std::as_const(m_members)) {
        if (member)
            member->abort();
    }
    m_members.clear();
}

int TestRoomServer::memberCount() const
{
    int count = 0;
    for (const QPointer<QWebSocket> &member : m_members)
        count += member && member->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

QList<int> TestRoomServer::actions() const
{
    QList<int> list;
    for (const Received &received : m_received) {
        if (received.message.contains(QStringLiteral("action")))
            list.append(received.message.value(QStringLiteral("action")).toInt());
    }
    return list;
}

int TestRoomServer::count(int action) const
{
    return int(actions().count(action));
}
