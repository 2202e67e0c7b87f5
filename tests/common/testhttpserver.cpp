#include "testhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

constexpr int throttleTickMs = 20;
constexpr qint64 endlessPieceBytes = 64 * 1024;
constexpr qint64 endlessQueuedBytes = 256 * 1024;
constexpr qint64 chunkBytes = 64 * 1024;

// The body as HTTP chunks; only a complete body ends with the empty last chunk.
QByteArray inChunks(const QByteArray &body, bool complete)
{
    QByteArray encoded;
    for (qsizetype at = 0; at < body.size(); at += chunkBytes) {
        const QByteArray chunk = body.mid(at, chunkBytes);
        encoded += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return complete ? encoded + "0\r\n\r\n" : encoded;
}

} // namespace

QByteArray TestHttpRequest::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

QString TestHttpRequest::queryValue(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

TestHttpResponse TestHttpResponse::json(const QByteArray &body, int status)
{
    TestHttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

TestHttpResponse TestHttpResponse::slowAudio(qint64 bytesPerSecond)
{
    TestHttpResponse response;
    response.bytesPerSecond = bytesPerSecond;
    response.acceptRanges = true;
    return response;
}

TestHttpResponse TestHttpResponse::forRange(const QByteArray &rangeHeader) const
{
    TestHttpResponse part = *this;
    part.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    const QByteArray range = rangeHeader.trimmed();
    if (!range.startsWith("bytes=") || status != 200)
        return part;
    const QList<QByteArray> bounds = range.mid(6).split('-');
    const qint64 size = body.size();
    const qint64 first = bounds.value(0).toLongLong();
    const qint64 last = bounds.value(1).isEmpty() ? size - 1 : qMin(bounds.value(1).toLongLong(), size - 1);
    if (first >= size || last < first) {
        part.status = 416;
        part.body.clear();
        return part;
    }
    part.status = 206;
    part.body = body.mid(first, last - first + 1);
    part.headers.append(qMakePair(QByteArray("Content-Range"),
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size)));
    return part;
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::acceptConnections);
}

TestHttpServer::~TestHttpServer()
{
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

bool TestHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::setResponse(const QString &path, const TestHttpResponse &response)
{
    m_routes.insert(path, [response](const TestHttpRequest &) { return response; });
}

void TestHttpServer::setHandler(const QString &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void TestHttpServer::clearRoutes()
{
    m_routes.clear();
}

int TestHttpServer::requestCount(const QString &path) const
{
    int count = 0;
    for (const TestHttpRequest &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

int TestHttpServer::closedConnectionCount(const QString &path) const
{
    return int(std::count_if(m_closed.cbegin(), m_closed.cend(),
        [&path](const TestHttpClosedConnection &connection) { return connection.path == path; }));
}

void TestHttpServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Only connections that carried a request count; an idle one the client opened says nothing.
            if (m_connections.contains(socket)) {
                const Connection connection = m_connections.take(socket);
                if (connection.answered)
                    ++m_answersSent[connection.path];
                m_closed.append({ connection.method, connection.path, connection.sinceRequest.elapsed(),
                    connection.bodyBytesSent });
            }
            socket->deleteLater();
        });
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    TestHttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const int queryStart = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(queryStart < 0 ? target : target.left(queryStart));
    request.rawQuery = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
    qsizetype contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.remove(0, headerEnd + 4 + contentLength);

    m_requests.append(request);
    Connection &connection = m_connections[socket];
    connection.method = request.method;
    connection.path = request.path;
    connection.sinceRequest.start();
    Q_EMIT requestReceived(request);
    answer(socket, request);
}

void TestHttpServer::answer(QTcpSocket *socket, const TestHttpRequest &request)
{
    const auto route = m_routes.constFind(request.path);
    TestHttpResponse response;
    if (route == m_routes.cend()) {
        response.status = 404;
        response.body = "not found";
        response.contentType = "text/plain";
    } else {
        response = (*route)(request);
    }
    if (response.acceptRanges)
        response = response.forRange(request.header("Range"));
    if (response.neverAnswer)
        return;
    const QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded)
            sendResponse(guarded, response);
    });
}

void TestHttpServer::sendResponse(QTcpSocket *socket, const TestHttpResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (response.declaredLength >= 0)
        head += "Content-Length: " + QByteArray::number(response.declaredLength) + "\r\n";
    else if (response.sendContentLength && !response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    QByteArray body = response.body;
    if (response.cutAfterBytes >= 0)
        body.truncate(response.cutAfterBytes);
    if (response.chunked)
        body = inChunks(body, response.cutAfterBytes < 0);
    if (response.trickleIntervalMs > 0) {
        sendTrickle(socket, body, response);
        return;
    }
    if (response.endless) {
        sendEndless(socket, body);
        return;
    }
    if (response.bytesPerSecond > 0) {
        sendThrottled(socket, body, response);
        return;
    }
    socket->write(body);
    countSent(socket, body.size());
    finishAnswer(socket);
}

// The answer is complete on the server's side: the connection closes once the socket has written it out.
void TestHttpServer::finishAnswer(QTcpSocket *socket)
{
    const auto connection = m_connections.find(socket);
    if (connection != m_connections.end())
        connection->answered = true;
    socket->disconnectFromHost();
}

void TestHttpServer::countSent(QTcpSocket *socket, qint64 bytes)
{
    const auto connection = m_connections.find(socket);
    if (connection != m_connections.end())
        connection->bodyBytesSent += bytes;
}

// Refills the socket whenever it has sent most of what is queued, so the server itself holds little memory.
void TestHttpServer::sendEndless(QTcpSocket *socket, const QByteArray &body)
{
    QByteArray piece = body.isEmpty() ? QByteArray(endlessPieceBytes, 'x') : body;
    while (piece.size() < endlessPieceBytes)
        piece += piece;
    const auto refill = [this, socket, piece] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < endlessQueuedBytes) {
            socket->write(piece);
            countSent(socket, piece.size());
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

void TestHttpServer::sendTrickle(QTcpSocket *socket, QByteArray body, const TestHttpResponse &response)
{
    auto *timer = new QTimer(socket);
    timer->setInterval(response.trickleIntervalMs);
    auto remaining = std::make_shared<QByteArray>(std::move(body));
    const bool endless = response.endless;
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, remaining, endless] {
        if (remaining->isEmpty() && !endless) {
            timer->stop();
            finishAnswer(socket);
            return;
        }
        socket->write(remaining->isEmpty() ? QByteArray("x") : remaining->left(1));
        countSent(socket, 1);
        remaining->remove(0, 1);
    });
    timer->start();
}

void TestHttpServer::sendThrottled(QTcpSocket *socket, QByteArray body, const TestHttpResponse &response)
{
    const qint64 chunk = qMax<qint64>(1, response.bytesPerSecond * throttleTickMs / 1000);
    auto *timer = new QTimer(socket);
    timer->setInterval(throttleTickMs);
    auto remaining = std::make_shared<QByteArray>(std::move(body));
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, remaining, chunk] {
        const QByteArray piece = remaining->left(chunk);
        socket->write(piece);
        countSent(socket, piece.size());
        remaining->remove(0, piece.size());
        if (remaining->isEmpty()) {
            timer->stop();
            finishAnswer(socket);
        }
    });
    timer->start();
}
