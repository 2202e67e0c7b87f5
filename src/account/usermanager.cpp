// What the session and the profile halves share: construction, the properties and the service requests.
#include "usermanager.h"

#include "accountlog.h"
#include "net/replysizelimit.h"
#include "net/serviceendpoints.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

// Qt's error texts quote the request URL, and the account requests carry the password, the SMS code and the token in
// its query; the query never leaves this class. The values are fully percent-encoded, so a query has no spaces.
QString errorTextWithoutQuery(const QNetworkReply *reply)
{
    static const QRegularExpression query(QStringLiteral("\\?\\S*"));
    return reply->errorString().remove(query);
}

// Every character outside the unreserved set is percent-encoded: Qt's own query encoding leaves "+" as it is, which
// form-decoding services read as a space, and takes "%41" in a password for "A". An empty value still gets its "=".
QString strictlyEncodedQuery(const QList<QPair<QString, QString>> &params)
{
    QStringList items;
    for (const auto &[key, value] : params)
        items << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return items.join(QLatin1Char('&'));
}

} // namespace

Q_LOGGING_CATEGORY(lcAccount, "korvel.account")

UserManager::UserManager(QObject *parent)
    : QObject(parent)
    , API_BASE(ServiceEndpoints::serviceBaseUrl())
    , m_settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
          QString::fromLatin1(ServiceEndpoints::settingsApplication))
{
    loadFromSettings();
}

QString UserManager::nickname() const
{
    return m_nickname.isEmpty() ? QStringLiteral("未登录") : m_nickname;
}

void UserManager::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void UserManager::sendPostRequest(const QString &path, const QueryItems &params, ReplyHandler callback)
{
    QUrl url(API_BASE + path, QUrl::TolerantMode);
    url.setQuery(strictlyEncodedQuery(params), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(ServiceEndpoints::userAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_networkManager.post(request, QByteArray());
    Net::limitReplySize(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, callback] { (this->*callback)(reply); });
}

UserManager::Answer UserManager::takeAnswer(QNetworkReply *reply)
{
    reply->deleteLater();
    Answer answer;
    // No account request is ever cancelled, so a cancelled reply is one the size limit stopped: an answer too large
    // to be real counts as a malformed answer, not as a network failure (which would end the session on refresh).
    // An answer that arrived whole before the limit could act is caught by its size.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->bytesAvailable() > Net::maxServiceAnswerBytes)
        return answer;
    if (reply->error() != QNetworkReply::NoError) {
        answer.networkError = true;
        answer.errorText = errorTextWithoutQuery(reply);
        return answer;
    }
    answer.document = QJsonDocument::fromJson(reply->readAll());
    return answer;
}
