#include "roomconnection.h"

#include "roomprotocol.h"

#include <QDateTime>
#include <QJsonObject>
#include <QWebSocket>

#include <limits>

RoomConnection::RoomConnection(QObject *parent)
    : RoomConnection(Timing(), parent)
{ }

RoomConnection::RoomConnection(Timing timing, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
{
    m_heartbeat.setInterval(m_timing.heartbeatIntervalMs);
    m_silenceCheck.setSingleShot(true);
    m_connectTimeout.setSingleShot(true);
    m_connectTimeout.setInterval(m_timing.connectTimeoutMs);
    m_retry.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RoomConnection::sendHeartbeat);
    connect(&m_silenceCheck, &QTimer::timeout, this, &RoomConnection::checkHeartbeatTimeout);
    connect(&m_connectTimeout, &QTimer::timeout, this, &RoomConnection::giveUpConnecting);
    connect(&m_retry, &QTimer::timeout, this, &RoomConnection::tryReconnect);
}

RoomConnection::~RoomConnection()
{
    releaseSocket();
}

void RoomConnection::createSocket()
{
    releaseSocket();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &RoomConnection::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &RoomConnection::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RoomConnection::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RoomConnection::binaryReceived);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this] { Q_EMIT errorOccurred(m_socket->errorString()); });
}

// The old socket says nothing more: whatever it reports after this belongs to no connection of ours.
void RoomConnection::releaseSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RoomConnection::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

void RoomConnection::reset(const QUrl &url)
{
    m_retry.stop();
    m_autoReconnect = true;
    m_reconnectAttempts = 0;
    m_url = url;
    // The next connection makes a socket of its own: making one loads the TLS backend and the system's certificates,
    // which a start that joins no room should not wait for.
    releaseSocket();
}

void RoomConnection::connectToServer()
{
    if (m_state == State::Connecting || m_state == State::Connected) {
        Q_EMIT logMessage(QStringLiteral("WebSocket 正在连接或已连接，无需重复连接"));
        return;
    }
    if (!m_url.isValid()) {
        Q_EMIT errorOccurred(tr("无效的服务器URL: ") + m_url.toString());
        return;
    }
    if (!m_socket)
        createSocket();
    setState(State::Connecting);
    Q_EMIT logMessage(QStringLiteral("正在连接服务器: ") + m_url.toString());
    m_connectTimeout.start();
    m_socket->open(m_url);
}

void RoomConnection::onConnected()
{
    m_connectTimeout.stop();
    m_retry.stop();
    m_reconnectAttempts = 0;
    m_lastMessage.start();
    setState(State::Connected);
    Q_EMIT logMessage(QStringLiteral("WebSocket 连接成功"));
    m_heartbeat.start();
    armSilenceCheck(silenceLimitMs());
    Q_EMIT connected();
}

void RoomConnection::onDisconnected()
{
    m_connectTimeout.stop();
    m_heartbeat.stop();
    m_silenceCheck.stop();
    setState(State::Disconnected);
    Q_EMIT logMessage(QStringLiteral("WebSocket 连接断开"));
    Q_EMIT dropped();
    // A handler of dropped() may have left or chosen another room meanwhile.
    if (m_state != State::Disconnected || m_retry.isActive())
        return;
    if (m_autoReconnect && m_reconnectAttempts < m_timing.maxReconnectAttempts)
        scheduleRetry();
    else
        Q_EMIT connectFail();
}

void RoomConnection::scheduleRetry()
{
    const qint64 delay = qint64(m_timing.reconnectBaseDelayMs) << qMin(m_reconnectAttempts, 30);
    m_retry.start(int(qMin<qint64>(delay, m_timing.maxReconnectDelayMs)));
}

void RoomConnection::tryReconnect()
{
    if (m_state == State::Connected)
        return;
    ++m_reconnectAttempts;
    if (m_reconnectAttempts > m_timing.maxReconnectAttempts) {
        Q_EMIT logMessage(QStringLiteral("达到最大重连次数，停止重连"));
        Q_EMIT connectFail();
        return;
    }
    setState(State::Reconnecting);
    Q_EMIT logMessage(QStringLiteral("第 %1/%2 次重连...").arg(m_reconnectAttempts).arg(m_timing.maxReconnectAttempts));
    createSocket();
    connectToServer();
}

// A host that accepts nothing or never answers the handshake ends like any failed attempt.
void RoomConnection::giveUpConnecting()
{
    if (m_state != State::Connecting)
        return;
    Q_EMIT errorOccurred(tr("连接超时"));
    releaseSocket();
    onDisconnected();
}

void RoomConnection::leave()
{
    m_autoReconnect = false;
    m_retry.stop();
    m_connectTimeout.stop();
    m_heartbeat.stop();
    m_silenceCheck.stop();
    if (m_socket) {
        // Nothing the closing socket still reports belongs to a room any more.
        m_socket->disconnect(this);
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
    setState(State::Disconnected);
    Q_EMIT logMessage(QStringLiteral("已断开服务器连接"));
}

bool RoomConnection::send(const QString &text)
{
    if (m_state != State::Connected || !m_socket)
        return false;
    m_socket->sendTextMessage(text);
    return true;
}

void RoomConnection::setHeartbeatInterval(int seconds)
{
    const qint64 ms = qMax<qint64>(qint64(seconds) * 1000, m_timing.minHeartbeatIntervalMs);
    m_heartbeat.setInterval(int(qMin<qint64>(ms, 24 * 3600 * 1000)));
}

void RoomConnection::onText(const QString &text)
{
    m_lastMessage.restart();
    armSilenceCheck(silenceLimitMs());
    Q_EMIT textReceived(text);
}

void RoomConnection::sendHeartbeat()
{
    send(RoomProtocol::toText({ { QStringLiteral("type"), QStringLiteral("heartbeat") },
        { QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch() } }));
}

qint64 RoomConnection::silenceLimitMs() const
{
    return qint64(m_heartbeat.interval()) * m_timing.silentPeriods;
}

void RoomConnection::armSilenceCheck(qint64 remainingMs)
{
    // One millisecond past the limit, so that a timer firing on time finds the limit passed.
    m_silenceCheck.start(int(qMin<qint64>(remainingMs + 1, std::numeric_limits<int>::max())));
}

// A timer may fire a little early; then the check waits for the time that remains instead of giving up checking.
void RoomConnection::checkHeartbeatTimeout()
{
    if (m_state != State::Connected || !m_socket)
        return;
    const qint64 silent = m_lastMessage.elapsed();
    if (silent <= silenceLimitMs()) {
        armSilenceCheck(silenceLimitMs() - silent);
        return;
    }
    Q_EMIT logMessage(QStringLiteral("心跳超时 (%1s 无响应)，主动断开连接").arg(silent / 1000));
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    // A half-open link never completes the closing handshake: cut it after a grace period.
    QTimer::singleShot(m_timing.closeGraceMs, m_socket, &QWebSocket::abort);
}
