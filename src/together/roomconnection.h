// The one WebSocket link to the room server: opening with a connect time-out, the heartbeat and its time-out, and
// retries with exponential back-off after a drop. It knows nothing of rooms; it moves text frames.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QWebSocket;

class RoomConnection : public QObject
{
    Q_OBJECT

public:
    enum class State { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };

    struct Timing
    {
        int connectTimeoutMs = 10000;
        int reconnectBaseDelayMs = 2000;
        int maxReconnectDelayMs = 32000;
        int maxReconnectAttempts = 10;
        int heartbeatIntervalMs = 30000;
        int minHeartbeatIntervalMs = 5000;
        // The link counts as dead after this many heartbeat periods without any message.
        int silentPeriods = 5;
        // How long a closing socket may take before it is cut.
        int closeGraceMs = 2000;
    };

    explicit RoomConnection(QObject *parent = nullptr);
    RoomConnection(Timing timing, QObject *parent);
    ~RoomConnection() override;

    State state() const { return m_state; }
    QUrl url() const { return m_url; }
    bool autoReconnect() const { return m_autoReconnect; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    int heartbeatIntervalMs() const { return m_heartbeat.interval(); }

    // A new endpoint: a fresh socket, retries allowed again from the first, no retry pending.
    void reset(const QUrl &url);
    void connectToServer();
    // Closes the link on purpose: no retry follows, and no drop is reported.
    void leave();
    // Sends one text frame while connected; dropped otherwise.
    bool send(const QString &text);
    // {"type": "heartbeat", "timestamp": the local clock}; a newer server answers with its own clock as well.
    void sendHeartbeat();

    void setAutoReconnect(bool enable) { m_autoReconnect = enable; }
    void setHeartbeatInterval(int seconds);

Q_SIGNALS:
    void stateChanged(RoomConnection::State state);
    void connected();
    // Every drop: a lost link, a failed attempt, a connect or heartbeat time-out. Not sent for leave().
    void dropped();
    // No retry follows a drop: retries are off or used up.
    void connectFail();
    void textReceived(const QString &text);
    void binaryReceived(const QByteArray &data);
    void errorOccurred(const QString &error);
    void logMessage(const QString &log);

private:
    void createSocket();
    void releaseSocket();
    void setState(State state);
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void checkHeartbeatTimeout();
    void armSilenceCheck(qint64 remainingMs);
    void giveUpConnecting();
    void scheduleRetry();
    void tryReconnect();
    qint64 silenceLimitMs() const;

    Timing m_timing;
    QPointer<QWebSocket> m_socket;
    QUrl m_url;
    State m_state = State::Disconnected;
    bool m_autoReconnect = true;
    int m_reconnectAttempts = 0;
    QTimer m_heartbeat;
    QTimer m_silenceCheck;
    QTimer m_connectTimeout;
    QTimer m_retry;
    QElapsedTimer m_lastMessage;
};
