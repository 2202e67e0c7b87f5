#include "httpconnection.h"

#include "httpserver.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThreadPool>

#include <algorithm>

namespace {

constexpr qint64 chunkBytes = 64 * 1024;
constexpr qint64 maxQueuedBytes = 256 * 1024;
constexpr int maxHeaderLines = 64;
constexpr int throttleTickMs = 50;
constexpr int closeGraceMs = 2000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

bool isToken(const QByteArray &text)
{
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+\\-.^_`|~0-9A-Za-z]+$"));
    return token.match(QString::fromLatin1(text)).hasMatch();
}

struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

enum class RangeVerdict { Whole, Part, Unsatisfiable };

// A single "bytes=first-last", "bytes=first-" or "bytes=-suffix" range. Anything else is served whole.
RangeVerdict parseRange(const QByteArray &header, qint64 size, ByteRange &range)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d{0,18})-(\\d{0,18})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(2) == 0))
        return RangeVerdict::Whole;
    if (match.capturedLength(1) == 0) {
        const qint64 suffix = match.captured(2).toLongLong();
        if (suffix == 0 || size == 0)
            return RangeVerdict::Unsatisfiable;
        range = { std::max<qint64>(0, size - suffix), size - 1 };
        return RangeVerdict::Part;
    }
    range.first = match.captured(1).toLongLong();
    range.last = match.capturedLength(2) ? std::min(match.captured(2).toLongLong(), size - 1) : size - 1;
    if (range.first >= size || range.last < range.first)
        return RangeVerdict::Unsatisfiable;
    return RangeVerdict::Part;
}

void applyRange(HttpResponse &response, const HttpRequest &request)
{
    const QByteArray header = request.header("range");
    if (!response.rangesAccepted || response.status != 200 || header.isEmpty())
        return;
    const qint64 size = response.body.size();
    ByteRange range;
    switch (parseRange(header, size, range)) {
    case RangeVerdict::Whole:
        return;
    case RangeVerdict::Unsatisfiable:
        response.status = 416;
        response.headers.append({ "Content-Range", "bytes */" + QByteArray::number(size) });
        response.body.clear();
        return;
    case RangeVerdict::Part:
        response.status = 206;
        response.headers.append({ "Content-Range",
            "bytes " + QByteArray::number(range.first) + '-' + QByteArray::number(range.last) + '/'
                + QByteArray::number(size) });
        response.body = response.body.mid(range.first, range.last - range.first + 1);
        return;
    }
}

QByteArray responseHead(const HttpResponse &response, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Server: korvel-demo-service\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    const qint64 length = response.renderBody && response.bodyLength >= 0 ? response.bodyLength : response.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    if (response.rangesAccepted)
        head += "Accept-Ranges: bytes\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    return head + "\r\n";
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer &server)
    : QObject(&server)
    , m_socket(socket)
    , m_server(server)
{
    m_socket->setParent(this);
    // Bounds what a client can make us hold: at most one request head and body ahead of the one being answered.
    m_socket->setReadBufferSize(HttpServer::maxHeaderBytes + HttpServer::maxBodyBytes);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(HttpServer::idleTimeoutMs);
    m_throttle.setInterval(throttleTickMs);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::close);
    connect(&m_throttle, &QTimer::timeout, this, &HttpConnection::sendBody);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this]() {
        // A client that stops reading an answer is dropped like an idle one.
        if (m_busy)
            m_deadline.start();
        sendBody();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_deadline.start();
    readRequests();
}

void HttpConnection::readRequests()
{
    while (m_socket && !m_busy && m_socket->state() == QAbstractSocket::ConnectedState) {
        if (m_waitingForBody) {
            if (m_socket->bytesAvailable() < m_waitingForBody->contentLength)
                return;
            Head head = *std::exchange(m_waitingForBody, std::nullopt);
            head.request.body = m_socket->read(head.contentLength);
            dispatch(head.request, head.keepAlive);
            continue;
        }
        const QByteArray bytes = m_socket->peek(HttpServer::maxHeaderBytes);
        const ParseResult parsed = parseHead(bytes);
        if (parsed.errorStatus) {
            refuse(parsed.errorStatus, parsed.errorText);
            return;
        }
        if (!parsed.head)
            return;
        handleHead(*parsed.head);
    }
}

HttpConnection::ParseResult HttpConnection::parseHead(const QByteArray &bytes) const
{
    ParseResult result;
    const int end = int(bytes.indexOf("\r\n\r\n"));
    // A line feed without its carriage return would otherwise leave the head unfinished until the idle time-out.
    const QByteArray headBytes = end < 0 ? bytes : bytes.left(end);
    for (qsizetype i = headBytes.indexOf('\n'); i >= 0; i = headBytes.indexOf('\n', i + 1)) {
        if (i == 0 || headBytes.at(i - 1) != '\r') {
            result.errorStatus = 400;
            result.errorText = "lines must end with CRLF";
            return result;
        }
    }
    if (end < 0) {
        if (bytes.size() >= HttpServer::maxHeaderBytes) {
            result.errorStatus = 431;
            result.errorText = "request head too large";
        }
        return result;
    }
    auto invalid = [&result](int status, const QByteArray &text) {
        result.errorStatus = status;
        result.errorText = text;
        return result;
    };
    // Every line of the head, the request line included, keeps its "\r" so that bare line feeds can be refused.
    QList<QByteArray> lines = bytes.left(end + 2).split('\n');
    lines.removeLast();
    if (lines.size() > maxHeaderLines)
        return invalid(431, "too many header lines");
    if (!lines.first().endsWith('\r'))
        return invalid(400, "malformed request line");
    const QList<QByteArray> requestLine = lines.first().chopped(1).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/'))
        return invalid(400, "malformed request line");
    if (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")
        return invalid(requestLine[2].startsWith("HTTP/") ? 505 : 400, "unsupported protocol version");
    Head head;
    head.request.method = requestLine[0];
    head.request.url = QUrl::fromEncoded(requestLine[1], QUrl::StrictMode);
    if (!head.request.url.isValid())
        return invalid(400, "malformed request target");
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const int colon = int(line.indexOf(':'));
        if (!line.endsWith('\r') || colon <= 0 || !isToken(line.left(colon)))
            return invalid(400, "malformed header line");
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (head.request.headers.contains(name) && name == "content-length"
            && head.request.headers.value(name) != value)
            return invalid(400, "conflicting Content-Length");
        head.request.headers.insert(name, value);
    }
    if (head.request.headers.contains("transfer-encoding"))
        return invalid(501, "chunked request bodies are not supported");
    const QByteArray length = head.request.header("content-length");
    bool lengthOk = true;
    head.contentLength = length.isEmpty() ? 0 : length.toLongLong(&lengthOk);
    if (!lengthOk || head.contentLength < 0 || length.startsWith('+'))
        return invalid(400, "malformed Content-Length");
    if (head.contentLength > HttpServer::maxBodyBytes)
        return invalid(413, "request body too large");
    const QByteArray connection = head.request.header("connection").toLower();
    head.keepAlive = requestLine[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    head.headerLength = end + 4;
    result.head = head;
    return result;
}

void HttpConnection::handleHead(const Head &head)
{
    const HttpRequest &request = head.request;
    if (request.header("upgrade").toLower().contains("websocket")) {
        if (request.method != "GET" || !m_server.isWebSocketPath(request.path()))
            return refuse(404, "no WebSocket endpoint here");
        if (std::optional<HttpResponse> refusal = m_server.checkUpgrade(request)) {
            m_closeAfterResponse = true;
            return startResponse(*refusal, request, false);
        }
        // The WebSocket server reads the handshake itself, so the head stays unread in the socket.
        return handOverToWebSocket();
    }
    m_socket->skip(head.headerLength);
    if (request.header("expect").toLower() == "100-continue" && head.contentLength > 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_waitingForBody = head;
}

void HttpConnection::dispatch(HttpRequest request, bool keepAlive)
{
    HttpResponse response = m_server.answer(request);
    m_busy = true;
    m_deadline.stop();
    if (response.renderBody && request.method != "HEAD")
        return renderThenStart(std::move(response), request, keepAlive);
    if (response.delayMs <= 0)
        return startResponse(std::move(response), request, keepAlive);
    QTimer::singleShot(response.delayMs, this,
        [this, response, request, keepAlive]() { startResponse(response, request, keepAlive); });
}

// Rendering takes long enough to stall every other request and the room server: it runs on the thread pool, and
// the answer starts on this connection's thread when it is done (unless the connection is gone by then).
void HttpConnection::renderThenStart(HttpResponse response, const HttpRequest &request, bool keepAlive)
{
    auto promise = std::make_shared<QPromise<QByteArray>>();
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, response, request, keepAlive]() mutable {
        watcher->deleteLater();
        response.body = watcher->result();
        response.renderBody = nullptr;
        startResponse(response, request, keepAlive);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, render = response.renderBody] {
        promise->addResult(render());
        promise->finish();
    });
}

void HttpConnection::startResponse(HttpResponse response, const HttpRequest &request, bool keepAlive)
{
    m_busy = true;
    m_closeAfterResponse = m_closeAfterResponse || !keepAlive;
    if (!response.renderBody)
        applyRange(response, request);
    m_socket->write(responseHead(response, !m_closeAfterResponse));
    m_body = request.method == "HEAD" ? QByteArray() : response.body;
    m_bodySent = 0;
    m_bytesPerSecond = response.bytesPerSecond;
    m_throttleClock.start();
    m_deadline.start();
    if (m_bytesPerSecond > 0)
        m_throttle.start();
    sendBody();
}

void HttpConnection::sendBody()
{
    if (!m_busy || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 remaining = m_body.size() - m_bodySent;
    if (remaining > 0 && m_socket->bytesToWrite() < maxQueuedBytes) {
        qint64 allowance = std::min(remaining, chunkBytes);
        if (m_bytesPerSecond > 0)
            allowance = std::min(allowance, m_bytesPerSecond * m_throttleClock.elapsed() / 1000 - m_bodySent);
        if (allowance > 0) {
            m_socket->write(m_body.constData() + m_bodySent, allowance);
            m_bodySent += allowance;
        }
    }
    if (m_bodySent == m_body.size())
        finishResponse();
}

void HttpConnection::finishResponse()
{
    m_throttle.stop();
    m_body.clear();
    m_busy = false;
    if (m_closeAfterResponse)
        return close();
    m_deadline.start();
    // A pipelined request may already be waiting in the socket.
    QTimer::singleShot(0, this, &HttpConnection::readRequests);
}

void HttpConnection::refuse(int status, const QByteArray &text)
{
    m_closeAfterResponse = true;
    startResponse(HttpResponse::text(status, text), HttpRequest(), false);
}

void HttpConnection::handOverToWebSocket()
{
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->setReadBufferSize(0);
    m_deadline.stop();
    m_server.upgrade(socket);
    deleteLater();
}

void HttpConnection::close()
{
    if (!m_socket)
        return;
    m_throttle.stop();
    m_socket->disconnectFromHost();
    // A peer that takes no more data would keep a closing socket open for ever.
    QTimer::singleShot(closeGraceMs, m_socket, &QTcpSocket::abort);
}
