// One parsed HTTP request and the answer a handler gives for it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

struct HttpRequest
{
    QByteArray method;
    QUrl url; // path and query, as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QString path() const { return url.path(QUrl::FullyDecoded); }
    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // the answer starts after this pause
    qint64 bytesPerSecond = 0; // 0: as fast as the client reads
    bool rangesAccepted = false; // "Range: bytes=" requests get a part of the body
    // Produces the body off the event loop when set (expensive media); a HEAD request never runs it.
    std::function<QByteArray()> renderBody;
    qint64 bodyLength = -1; // the length renderBody will give; what a HEAD answer announces

    static HttpResponse json(const QJsonDocument &document, int status = 200)
    {
        HttpResponse response;
        response.status = status;
        response.contentType = "application/json; charset=utf-8";
        response.body = document.toJson(QJsonDocument::Compact);
        return response;
    }

    static HttpResponse text(int status, const QByteArray &body)
    {
        HttpResponse response;
        response.status = status;
        response.body = body + '\n';
        return response;
    }
};
