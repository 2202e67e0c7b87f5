#include "httpserver.h"

#include "framecountingsocket.h"
#include "httpconnection.h"

#include <QTcpSocket>
#include <QWebSocket>

void CountingTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new FrameCountingSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
}

HttpServer::HttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_webSocketServer(QStringLiteral("korvel-demo-service"), QWebSocketServer::NonSecureMode)
{
    m_webSocketServer.setHandshakeTimeout(HttpServer::idleTimeoutMs);
    connect(&m_tcpServer, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
    connect(&m_webSocketServer, &QWebSocketServer::newConnection, this, &HttpServer::takeWebSockets);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_tcpServer.listen(address, port);
}

void HttpServer::acceptWebSockets(const QString &path, UpgradeCheck check)
{
    m_webSocketPath = path;
    m_upgradeCheck = std::move(check);
}

void HttpServer::acceptConnections()
{
    while (QTcpSocket *socket = m_tcpServer.nextPendingConnection()) {
        if (m_openConnections >= maxConnections) {
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        ++m_openConnections;
        auto *connection = new HttpConnection(socket, *this);
        connect(connection, &QObject::destroyed, this, [this]() { --m_openConnections; });
    }
}

void HttpServer::upgrade(QTcpSocket *socket)
{
    m_upgrading.removeAll(nullptr);
    m_upgrading.append(qobject_cast<FrameCountingSocket *>(socket));
    socket->setParent(&m_webSocketServer);
    m_webSocketServer.handleConnection(socket);
}

void HttpServer::takeWebSockets()
{
    while (QWebSocket *socket = m_webSocketServer.nextPendingConnection()) {
        // The WebSocket keeps its connection to itself; the two share their peer.
        FrameCountingSocket *transport = nullptr;
        for (qsizetype i = 0; i < m_upgrading.size(); ++i) {
            const QPointer<FrameCountingSocket> &candidate = m_upgrading.at(i);
            if (candidate && candidate->peerPort() == socket->peerPort()
                && candidate->peerAddress() == socket->peerAddress()) {
                transport = m_upgrading.takeAt(i);
                break;
            }
        }
        Q_EMIT webSocketConnected(socket, transport);
    }
}
