#include "roomlistrequest.h"

#include "net/replysizelimit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>

RoomListRequest::RoomListRequest(QObject *parent)
    : QObject(parent)
{ }

void RoomListRequest::fetch(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network.get(request);
    Net::limitReplySize(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (!Net::answerError(reply).isEmpty())
            return;
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        if (answer.isArray())
            Q_EMIT received(answer.array().toVariantList());
    });
}
