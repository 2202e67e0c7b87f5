#include "httpgetrequester.h"

#include "serviceendpoints.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

HttpGetRequester::HttpGetRequester(int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_watchdog(new QTimer(this))
{
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(timeoutMs);
    connect(m_watchdog, &QTimer::timeout, this, &HttpGetRequester::handleTimeout);
}

void HttpGetRequester::fetchData(const QString &url)
{
    // A superseded reply is released, not aborted: its signals are disconnected so nothing of it is reported.
    cleanupReply();

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(ServiceEndpoints::userAgent));
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    QNetworkReply *reply = m_manager->get(request);
    m_currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, &HttpGetRequester::handleFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, [this, reply] { handleError(reply); });
    m_watchdog->start();
}

void HttpGetRequester::setTimeout(int milliseconds)
{
    m_watchdog->setInterval(milliseconds);
    if (m_watchdog->isActive())
        m_watchdog->start();
}

void HttpGetRequester::setHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.insert(name, value);
}

void HttpGetRequester::clearHeaders()
{
    m_headers.clear();
}

// Each outcome releases the reply before it is reported, so a handler may start the next request at once.
void HttpGetRequester::handleError(QNetworkReply *reply)
{
    if (reply != m_currentReply)
        return;
    const QString error = reply->errorString();
    m_watchdog->stop();
    cleanupReply();
    Q_EMIT requestFailed(error);
}

void HttpGetRequester::handleFinished()
{
    m_watchdog->stop();
    if (!m_currentReply || sender() != m_currentReply)
        return;
    const bool succeeded = m_currentReply->error() == QNetworkReply::NoError;
    const QByteArray body = succeeded ? m_currentReply->readAll() : QByteArray();
    cleanupReply();
    if (succeeded)
        Q_EMIT dataReceived(body);
}

void HttpGetRequester::handleTimeout()
{
    QNetworkReply *timedOut = m_currentReply;
    if (!timedOut)
        return;
    Q_EMIT requestTimeout();
    // Aborting reports the cancellation through the reply's error signal, which ends in requestFailed.
    if (m_currentReply == timedOut)
        timedOut->abort();
    if (m_currentReply == timedOut)
        cleanupReply();
}

void HttpGetRequester::cleanupReply()
{
    if (!m_currentReply)
        return;
    disconnect(m_currentReply, nullptr, this, nullptr);
    m_currentReply->deleteLater();
    m_currentReply = nullptr;
}

HttpGetRequesterHelper::HttpGetRequesterHelper()
    : HttpGetRequester(10000, nullptr)
{
}
