#include "accountrequests.h"

#include "net/boundedreply.h"
#include "net/requestqueue.h"
#include "net/serviceendpoints.h"

#include <QNetworkRequest>
#include <QUrl>

AccountRequests::AccountRequests(QObject *parent)
    : QObject(parent)
    // Of the six connections Qt opens to the service, the user's data takes three at most: one is left for each
    // kind of session request (login, code, refresh).
    , m_userDataRequests(new Net::RequestQueue(3, this))
{ }

void AccountRequests::post(const QString &path, const Net::QueryItems &params, Lane lane, const Handler &handler)
{
    // The base URL as configured now: a change on the settings page reaches the next request.
    QNetworkRequest request(
        Net::withQuery(QUrl(ServiceEndpoints::serviceBaseUrl() + path, QUrl::TolerantMode), params));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(ServiceEndpoints::userAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (lane == Lane::Session)
        request.setPriority(QNetworkRequest::HighPriority);
    const auto send = [this, request, handler, lane] {
        Net::BoundedReply *reply = Net::post(m_network, request, QByteArray(),
            lane == Lane::Session ? Net::smallAnswerLimits : Net::serviceAnswerLimits, this);
        connect(reply, &Net::BoundedReply::finished, this, [reply, handler] { handler(reply); });
        return reply;
    };
    if (lane == Lane::Session)
        send();
    else
        m_userDataRequests->enqueue(send);
}

AccountRequests::Answer AccountRequests::takeAnswer(Net::BoundedReply *reply)
{
    reply->deleteLater();
    Answer answer;
    // An answer too large to be real counts as a malformed answer, not as a network failure (which would end the
    // session on refresh).
    if (reply->failure() == Net::BoundedReply::Failure::TooLarge)
        return answer;
    if (!reply->succeeded()) {
        answer.networkError = true;
        answer.errorText = reply->errorText();
        return answer;
    }
    answer.document = QJsonDocument::fromJson(reply->body());
    return answer;
}
