#include "boundedreply.h"

#include "serviceurl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace Net {

namespace {

// The reply holds at most this much unread data, so the network thread stops reading when we do not keep up; each
// event-loop turn takes at most one piece, so a fast endless answer cannot hold up the GUI thread.
constexpr qint64 readBufferBytes = 256 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;

QTimer *singleShotTimer(int milliseconds, QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(milliseconds);
    return timer;
}

const QString tooLargeText = QStringLiteral("Answer too large");
const QString timedOutText = QStringLiteral("Request timed out");

} // namespace

BoundedReply::BoundedReply(QNetworkReply *reply, const RequestLimits &limits, Body body, QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_request(reply->request())
    , m_limits(limits)
    , m_bodyMode(body)
    , m_deadline(singleShotTimer(limits.deadlineMs, this))
    , m_inactivity(singleShotTimer(limits.inactivityMs, this))
{
    reply->setReadBufferSize(readBufferBytes);
    // A request with a body (a POST) starts only on the next event-loop turn, and Qt passes the read buffer size on
    // to its network thread only once the request has started: the size given before is lost, and that thread reads
    // the answer as fast as the service sends it. Given again once the start has run, it holds a POST's answer as it
    // holds a GET's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_reply && !m_finished)
                m_reply->setReadBufferSize(readBufferBytes);
        },
        Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::readPiece);
    connect(reply, &QNetworkReply::finished, this, &BoundedReply::networkFinished);
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this](qint64 received, qint64 total) { Q_EMIT progress(received, total > 0 ? total : -1); });
    connect(reply, &QNetworkReply::uploadProgress, this, &BoundedReply::noteActivity);

    connect(m_deadline, &QTimer::timeout, this, [this] { fail(Failure::TimedOut, timedOutText); });
    connect(m_inactivity, &QTimer::timeout, this, [this] { fail(Failure::TimedOut, timedOutText); });
    m_deadline->start();
    noteActivity();
}

BoundedReply::~BoundedReply()
{
    releaseReply();
}

void BoundedReply::setDeadline(int milliseconds)
{
    m_deadline->setInterval(milliseconds);
    if (!m_finished)
        m_deadline->start();
}

void BoundedReply::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    m_deadline->stop();
    m_inactivity->stop();
    releaseReply();
}

void BoundedReply::noteActivity()
{
    if (m_limits.inactivityMs > 0 && !m_finished)
        m_inactivity->start();
}

void BoundedReply::checkDeclaredLength()
{
    if (m_finished || !m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return;
    const qint64 declaredLength = length.toLongLong();
    // The declared length of a compressed answer is not the length of what it decodes to, so it only rules out
    // answers that announce too much; the count of what arrives is the cap itself.
    if (declaredLength > m_limits.maxBytes)
        fail(Failure::TooLarge, tooLargeText);
}

void BoundedReply::readPiece()
{
    m_readScheduled = false;
    if (m_finished || !m_reply)
        return;
    noteActivity();
    // Never more than is there: read() sizes its array for what was asked, not for what it found.
    const QByteArray piece = m_reply->read(qMin(pieceBytes, m_reply->bytesAvailable()));
    m_received += piece.size();
    if (m_received > m_limits.maxBytes) {
        fail(Failure::TooLarge, tooLargeText);
        return;
    }
    if (m_bodyMode == Body::Collect)
        m_pieces.append(piece);
    else if (!piece.isEmpty())
        Q_EMIT received(piece);
    if (m_finished || !m_reply)
        return; // the receiver cancelled
    if (m_reply->bytesAvailable() > 0)
        scheduleRead();
    else if (m_networkDone)
        finish();
}

void BoundedReply::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &BoundedReply::readPiece, Qt::QueuedConnection);
}

void BoundedReply::networkFinished()
{
    if (m_finished || !m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(Failure::Network, errorTextWithoutQuery(*m_reply));
        return;
    }
    m_networkDone = true;
    // What is still buffered is read in the same pieces as before; the request ends after the last one.
    if (m_reply->bytesAvailable() > 0)
        scheduleRead();
    else
        finish();
}

void BoundedReply::fail(Failure failure, const QString &errorText)
{
    if (m_finished)
        return;
    m_failure = failure;
    m_errorText = errorText;
    m_pieces.clear();
    releaseReply();
    finish();
}

// The pieces are joined only for a complete answer: while data arrives the body takes no more than the cap, where a
// growing array would briefly hold an old and a new copy of itself.
void BoundedReply::finish()
{
    if (m_failure == Failure::None) {
        m_body.reserve(m_received);
        for (const QByteArray &piece : std::as_const(m_pieces))
            m_body += piece;
    }
    m_pieces.clear();
    m_finished = true;
    m_deadline->stop();
    m_inactivity->stop();
    releaseReply();
    Q_EMIT finished();
}

void BoundedReply::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

BoundedReply *get(QNetworkAccessManager &manager, const QNetworkRequest &request, const RequestLimits &limits,
    QObject *parent, BoundedReply::Body body)
{
    return new BoundedReply(manager.get(request), limits, body, parent);
}

BoundedReply *post(QNetworkAccessManager &manager, const QNetworkRequest &request, const QByteArray &data,
    const RequestLimits &limits, QObject *parent)
{
    return new BoundedReply(manager.post(request, data), limits, BoundedReply::Body::Collect, parent);
}

} // namespace Net
