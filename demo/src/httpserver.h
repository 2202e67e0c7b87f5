// A small HTTP/1.1 server with bounded requests, delayed and throttled answers, byte ranges, and WebSocket upgrades
// on one path of the same port.
#pragma once

#include "framecountingsocket.h"
#include "httpmessage.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <optional>

// Accepts every connection on a FrameCountingSocket, so that a connection upgraded to a WebSocket can be counted.
class CountingTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // Decides on a WebSocket upgrade request: no answer accepts it, an answer refuses it with that answer.
    using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

    static constexpr int maxHeaderBytes = 16 * 1024;
    static constexpr int maxBodyBytes = 64 * 1024;
    static constexpr int maxConnections = 1024;
    static constexpr int idleTimeoutMs = 20000;

    explicit HttpServer(Handler handler, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_tcpServer.errorString(); }
    quint16 serverPort() const { return m_tcpServer.serverPort(); }

    void acceptWebSockets(const QString &path, UpgradeCheck check);

    // Used by the connections.
    HttpResponse answer(const HttpRequest &request) const { return m_handler(request); }
    bool isWebSocketPath(const QString &path) const { return !m_webSocketPath.isEmpty() && path == m_webSocketPath; }
    std::optional<HttpResponse> checkUpgrade(const HttpRequest &request) const { return m_upgradeCheck(request); }
    void upgrade(QTcpSocket *socket);

Q_SIGNALS:
    // The receiver owns the socket. The transport is the connection under it, which counts the pings it answers;
    // null if it could not be told.
    void webSocketConnected(QWebSocket *socket, FrameCountingSocket *transport);

private:
    void acceptConnections();
    void takeWebSockets();

    Handler m_handler;
    CountingTcpServer m_tcpServer;
    QWebSocketServer m_webSocketServer;
    QString m_webSocketPath;
    UpgradeCheck m_upgradeCheck;
    QList<QPointer<FrameCountingSocket>> m_upgrading; // handed to the WebSocket server, not yet come out of it
    int m_openConnections = 0;
};
