#include "httpgetrequester.h"

#include "boundedreply.h"
#include "serviceendpoints.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

HttpGetRequester::HttpGetRequester(int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timeoutMs(timeoutMs)
{ }

void HttpGetRequester::fetchData(const QString &url)
{
    // A superseded reply is released, not reported: its signals are disconnected first.
    cleanupReply();

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(ServiceEndpoints::userAgent));
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    // The watchdog is the only time limit: no inactivity time-out of the network layer besides it.
    const Net::RequestLimits limits { Net::maxServiceAnswerBytes, m_timeoutMs, 0 };
    m_currentReply = Net::get(*m_manager, request, limits, this);
    connect(m_currentReply, &Net::BoundedReply::finished, this, &HttpGetRequester::handleFinished);
}

void HttpGetRequester::setTimeout(int milliseconds)
{
    m_timeoutMs = milliseconds;
    if (m_currentReply)
        m_currentReply->setDeadline(milliseconds);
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
void HttpGetRequester::handleFinished()
{
    Net::BoundedReply *reply = m_currentReply;
    if (!reply || sender() != reply)
        return;
    const Net::BoundedReply::Failure failure = reply->failure();
    const QByteArray body = reply->body();
    const QString error = reply->errorText();
    cleanupReply();
    if (failure == Net::BoundedReply::Failure::None) {
        Q_EMIT dataReceived(body);
        return;
    }
    if (failure == Net::BoundedReply::Failure::TimedOut)
        Q_EMIT requestTimeout();
    Q_EMIT requestFailed(error);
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
{ }
