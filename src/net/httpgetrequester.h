// One HTTP GET at a time, guarded by a watchdog; usable from C++ and from QML as "HttpGetRequester".
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>

class QNetworkAccessManager;

namespace Net {
class BoundedReply;
}

class HttpGetRequester : public QObject
{
    Q_OBJECT

public:
    explicit HttpGetRequester(int timeoutMs = 10000, QObject *parent = nullptr);

    Q_INVOKABLE void fetchData(const QString &url);
    Q_INVOKABLE void setTimeout(int milliseconds);
    Q_INVOKABLE void setHeader(const QByteArray &name, const QByteArray &value);
    Q_INVOKABLE void clearHeaders();

Q_SIGNALS:
    void dataReceived(const QByteArray &data);
    void requestFailed(const QString &error);
    void requestTimeout();

private Q_SLOTS:
    void handleFinished();

private:
    void cleanupReply();

    QNetworkAccessManager *m_manager;
    // The watchdog is the request's deadline: it measures the whole request, not the pauses between data.
    int m_timeoutMs;
    QMap<QByteArray, QByteArray> m_headers;
    Net::BoundedReply *m_currentReply = nullptr;
};

// The type QML creates: a requester with the default time-out, owned by QML.
class HttpGetRequesterHelper : public HttpGetRequester
{
    Q_OBJECT

public:
    HttpGetRequesterHelper();
};
