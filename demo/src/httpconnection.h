// One client connection of the HttpServer: reads requests one at a time and writes their answers.
#pragma once

#include "httpmessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class HttpServer;
class QTcpSocket;

class HttpConnection : public QObject
{
public:
    // Takes ownership of the socket.
    HttpConnection(QTcpSocket *socket, HttpServer &server);

private:
    struct Head
    {
        HttpRequest request;
        int headerLength = 0;
        qint64 contentLength = 0;
        bool keepAlive = true;
    };
    struct ParseResult
    {
        std::optional<Head> head;
        int errorStatus = 0; // set when the bytes can never become a valid request
        QByteArray errorText;
    };

    void readRequests();
    ParseResult parseHead(const QByteArray &bytes) const;
    void handleHead(const Head &head);
    void dispatch(HttpRequest request, bool keepAlive);
    void renderThenStart(HttpResponse response, const HttpRequest &request, bool keepAlive);
    void startResponse(HttpResponse response, const HttpRequest &request, bool keepAlive);
    void sendBody();
    void finishResponse();
    void refuse(int status, const QByteArray &text);
    void handOverToWebSocket();
    void close();

    QTcpSocket *m_socket;
    HttpServer &m_server;
    QTimer m_deadline;
    QTimer m_throttle;
    std::optional<Head> m_waitingForBody;
    bool m_busy = false;
    bool m_closeAfterResponse = false;
    QByteArray m_body;
    qint64 m_bodySent = 0;
    qint64 m_bytesPerSecond = 0;
    QElapsedTimer m_throttleClock;
};
