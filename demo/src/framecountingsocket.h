// The TCP socket under a room member's WebSocket. Qt's WebSocket answers every ping with a pong by itself and tells
// nobody, so the socket notes each pong as it is written: that is how the room server counts the pings a member
// sends. Once told to, it stops writing those pongs, so a member that floods is not answered while it is closed.
#pragma once

#include <QTcpSocket>

class FrameCountingSocket : public QTcpSocket
{
    Q_OBJECT

public:
    explicit FrameCountingSocket(QObject *parent = nullptr);

    void stopAnsweringPings() { m_answeringPings = false; }

Q_SIGNALS:
    // A pong is being written: the answer to one ping of the peer.
    void pingAnswered();

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool m_answeringPings = true;
    qint64 m_pongPayloadToDrop = 0;
};
