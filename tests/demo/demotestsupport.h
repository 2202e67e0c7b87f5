// What the demo service tests share: a service on a free loopback port, blocking HTTP calls against it and a
// WebSocket room member that collects what the room server sends.
#pragma once

#include "demoservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

#include <memory>

struct HttpResult
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return QByteArray();
    }
};

inline std::unique_ptr<DemoService> startDemoService(DemoServiceOptions options = DemoServiceOptions())
{
    options.host = QHostAddress::LocalHost;
    options.port = 0;
    auto service = std::make_unique<DemoService>(options);
    QString error;
    if (!service->start(&error))
        qFatal("demo service did not start: %s", qPrintable(error));
    return service;
}

inline HttpResult httpCall(
    const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply
        = method == "POST" ? manager.post(request, QByteArray()) : manager.sendCustomRequest(request, method);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(15000))
        qWarning("no answer from %s", qPrintable(url.toString()));
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    result.error = reply->error();
    reply->deleteLater();
    return result;
}

// The account requests as the player sends them: POST, parameters as query items, empty body.
inline HttpResult accountPost(
    const DemoService &service, const QString &path, const QList<QPair<QString, QString>> &items)
{
    QUrl url(service.apiBaseUrl() + path);
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, value);
    url.setQuery(query);
    return httpCall(
        "POST", url, { { "Content-Type", "application/x-www-form-urlencoded" }, { "User-Agent", "MyApp/1.0" } });
}

inline HttpResult apiGet(const DemoService &service, const QString &pathAndQuery)
{
    return httpCall("GET", QUrl(service.apiBaseUrl() + pathAndQuery, QUrl::TolerantMode));
}

// One member of a room: connects, sends requests and hands out the server's messages by action code.
class RoomMemberClient : public QObject
{
public:
    RoomMemberClient()
    {
        connect(&m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { m_received.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
    }

    bool join(const DemoService &service, const QString &roomId, const QString &userId, const QString &nickname)
    {
        QUrl url(service.roomServerHost() + QStringLiteral("/ws"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("userid"), userId);
        query.addQueryItem(QStringLiteral("roomid"), roomId);
        query.addQueryItem(QStringLiteral("nickname"), nickname);
        query.addQueryItem(
            QStringLiteral("avatar"), QStringLiteral("http://127.0.0.1/avatar/") + userId + QStringLiteral(".png"));
        url.setQuery(query);
        return open(url);
    }

    bool open(const QUrl &url)
    {
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(url);
        return connected.wait(5000);
    }

    void send(int action, const QJsonObject &params = QJsonObject())
    {
        QJsonObject message { { QStringLiteral("userid"), QStringLiteral("ignored") },
            { QStringLiteral("action"), action } };
        if (!params.isEmpty())
            message.insert(QStringLiteral("params"), params);
        sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    void sendText(const QString &text) { m_socket.sendTextMessage(text); }

    // The oldest message with this action code that has not been taken yet, waiting for it if needed; an empty
    // object when none arrives.
    QJsonObject take(int action, int timeoutMs = 5000)
    {
        QJsonObject found;
        const bool arrived = QTest::qWaitFor([&]() { return takeNow(action, found); }, timeoutMs);
        return arrived ? found : QJsonObject();
    }
    // Takes messages of this code until one satisfies the condition.
    template <typename Condition> QJsonObject takeUntil(int action, Condition condition, int timeoutMs = 5000)
    {
        QJsonObject found;
        const bool arrived = QTest::qWaitFor(
            [&]() {
                while (takeNow(action, found)) {
                    if (condition(found))
                        return true;
                }
                return false;
            },
            timeoutMs);
        return arrived ? found : QJsonObject();
    }
    bool hasPending(int action) const
    {
        return std::any_of(m_received.begin(), m_received.end(),
            [action](const QJsonObject &m) { return m.value(QStringLiteral("action")).toInt(-1) == action; });
    }
    void forget() { m_received.clear(); }
    QWebSocket &socket() { return m_socket; }

private:
    bool takeNow(int action, QJsonObject &found)
    {
        for (int i = 0; i < m_received.size(); ++i) {
            if (m_received[i].value(QStringLiteral("action")).toInt(-1) == action) {
                found = m_received.takeAt(i);
                return true;
            }
        }
        return false;
    }

    QWebSocket m_socket;
    QList<QJsonObject> m_received;
};
