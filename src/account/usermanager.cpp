// What the session and the profile halves share: construction, the properties and the service requests.
#include "usermanager.h"

#include "accountlog.h"
#include "net/boundedreply.h"
#include "net/requestqueue.h"
#include "net/serviceendpoints.h"

#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcAccount, "korvel.account")

UserManager::UserManager(QObject *parent)
    : QObject(parent)
    , m_settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
          QString::fromLatin1(ServiceEndpoints::settingsApplication))
    // Of the six connections Qt opens to the service, the user's data takes three at most: one is left for each
    // kind of session request (login, code, refresh).
    , m_userDataRequests(new Net::RequestQueue(3, this))
{
    loadFromSettings();
}

QString UserManager::nickname() const
{
    return m_nickname.isEmpty() ? tr("未登录") : m_nickname;
}

void UserManager::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// The values travel fully percent-encoded in the query, and the query never reaches a log or an error text: the
// account requests carry the password, the SMS code and the token in it.
void UserManager::sendPostRequest(const QString &path, const QueryItems &params, ReplyHandler callback, Lane lane)
{
    // The base URL as configured now: a change on the settings page reaches the next request.
    QNetworkRequest request(
        Net::withQuery(QUrl(ServiceEndpoints::serviceBaseUrl() + path, QUrl::TolerantMode), params));
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(ServiceEndpoints::userAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (lane == Lane::Session)
        request.setPriority(QNetworkRequest::HighPriority);
    const auto send = [this, request, callback, lane] {
        Net::BoundedReply *reply = Net::post(m_networkManager, request, QByteArray(),
            lane == Lane::Session ? Net::smallAnswerLimits : Net::serviceAnswerLimits, this);
        connect(reply, &Net::BoundedReply::finished, this, [this, reply, callback] { (this->*callback)(reply); });
        return reply;
    };
    if (lane == Lane::Session)
        send();
    else
        m_userDataRequests->enqueue(send);
}

UserManager::Answer UserManager::takeAnswer(Net::BoundedReply *reply)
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
