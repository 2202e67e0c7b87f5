// A real HTTP/1.1 server on 127.0.0.1 for tests: canned answers per path, delays, throttled or cut-off bodies,
// and a log of what clients sent.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

struct TestHttpRequest
{
    QByteArray method;
    QString path; // decoded path without the query
    QByteArray rawQuery; // as sent, without the "?"
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent, names as sent
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QUrlQuery query() const { return QUrlQuery(QString::fromUtf8(rawQuery)); }
    QString queryValue(const QString &key) const; // fully decoded
};

// A connection that carried a request and that the client closed or the server finished, with how long it stayed
// open after its request arrived.
struct TestHttpClosedConnection
{
    QByteArray method;
    QString path;
    qint64 openMs = 0;
    qint64 bodyBytesSent = 0;
};

struct TestHttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // before anything is sent
    qint64 bytesPerSecond = 0; // 0 sends the body at once
    qint64 cutAfterBytes = -1; // close the connection after this many body bytes
    // Transfer-Encoding: chunked instead of a Content-Length; with cutAfterBytes the last chunk never comes.
    bool chunked = false;
    bool sendContentLength = true;
    bool neverAnswer = false; // keep the connection open and silent
    // Hostile bodies. endless: the body (or filler) again and again, as fast as the client takes it, without a
    // Content-Length; trickleIntervalMs: one byte per interval (of the body, or endless when endless is set).
    bool endless = false;
    int trickleIntervalMs = 0;
    qint64 declaredLength = -1; // a Content-Length to announce instead of the body's own
    bool acceptRanges = false; // announce "Accept-Ranges: bytes" and answer a Range request with 206 and its part

    // The part of this answer that a "Range: bytes=first-[last]" request gets.
    TestHttpResponse forRange(const QByteArray &rangeHeader) const;

    static TestHttpResponse json(const QByteArray &body, int status = 200);
    // A throttled answer that serves ranges, as a slow music service sends a song.
    static TestHttpResponse slowAudio(qint64 bytesPerSecond);
};
// Canned answers as rows of data-driven tests.
Q_DECLARE_METATYPE(TestHttpResponse)

class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<TestHttpResponse(const TestHttpRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString url(const QString &pathAndQuery) const { return baseUrl() + pathAndQuery; }

    void setResponse(const QString &path, const TestHttpResponse &response);
    void setHandler(const QString &path, Handler handler);
    void clearRoutes();

    QList<TestHttpRequest> requests() const { return m_requests; }
    int requestCount(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Answers to requests for this path that left the server whole (up to any cut) and whose connection the
    // server has closed: once this counts an answer, the client has all of it that it will ever get.
    int answersSent(const QString &path) const { return m_answersSent.value(path); }

    // Connections whose request has arrived and that neither side has closed yet; a client may also hold idle
    // connections that carry no request.
    int openConnections() const { return int(m_connections.size()); }
    QList<TestHttpClosedConnection> closedConnections() const { return m_closed; }
    // Closed connections that carried a request for this path, answered or not: the server is done with them.
    int closedConnectionCount(const QString &path) const;
    void clearClosedConnections()
    {
        m_closed.clear();
        m_answersSent.clear();
    }

Q_SIGNALS:
    void requestReceived(const TestHttpRequest &request);

private:
    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const TestHttpRequest &request);
    void sendResponse(QTcpSocket *socket, const TestHttpResponse &response);
    void sendThrottled(QTcpSocket *socket, QByteArray body, const TestHttpResponse &response);
    void sendEndless(QTcpSocket *socket, const QByteArray &body);
    void sendTrickle(QTcpSocket *socket, QByteArray body, const TestHttpResponse &response);
    void countSent(QTcpSocket *socket, qint64 bytes);
    void finishAnswer(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<TestHttpRequest> m_requests;
    struct Connection
    {
        QByteArray method;
        QString path;
        QElapsedTimer sinceRequest;
        qint64 bodyBytesSent = 0;
        bool answered = false;
    };
    QHash<QTcpSocket *, Connection> m_connections;
    QList<TestHttpClosedConnection> m_closed;
    QHash<QString, int> m_answersSent;
};
