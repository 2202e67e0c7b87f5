#include "roomlistrequest.h"

#include "net/boundedreply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The room list names a few hundred rooms at most; it is given up after five seconds.
constexpr Net::RequestLimits roomListLimits { Net::maxSmallAnswerBytes * 4, RoomListRequest::timeoutMs, 0 };

} // namespace

RoomListRequest::RoomListRequest(QObject *parent)
    : QObject(parent)
{ }

void RoomListRequest::fetch(const QUrl &url)
{
    Net::BoundedReply *reply = Net::get(m_network, QNetworkRequest(url), roomListLimits, this);
    connect(reply, &Net::BoundedReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (!reply->succeeded())
            return;
        const QJsonDocument answer = QJsonDocument::fromJson(reply->body());
        if (answer.isArray())
            Q_EMIT received(answer.array().toVariantList());
    });
}
