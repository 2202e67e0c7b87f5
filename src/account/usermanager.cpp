/*
 * Runs the account's traffic with the music service and reports the results as signals. Login,
 * code and refresh requests go out in the session lane, the user's profile and playlists in the
 * queued one, and each reply comes back to its own handler. AccountRequests::takeAnswer sorts out
 * transport failures and schedules the reply's deletion, m_session keeps the tokens and profile,
 * and m_cache keeps the data answers for the next start. Handlers change the session and cache
 * first and emit afterwards, so that a slot reading this object sees the new state.
 */
#include "usermanager.h"

#include "accountlog.h"
#include "serviceanswer.h"

#include "net/boundedreply.h"
#include "platform/cachefilenames.h"

#include <QJsonObject>
#include <QUrlQuery>

// Defines the category that accountlog.h declares; storedsession.cpp logs through it too.
Q_LOGGING_CATEGORY(lcAccount, "korvel.account")

using ServiceAnswer::intMember;
using ServiceAnswer::textMember;

namespace {

// refreshToken sends the session under these names and sentForThisSession reads it back by them.
// If the two sides differed, every refresh reply would look outdated and be dropped.
const QString tokenKey = QStringLiteral("token");
const QString useridKey = QStringLiteral("userid");
const QString userDetailCacheName = QString::fromLatin1(CacheFiles::userDetailCache);
const QString playlistsCacheName = QString::fromLatin1(CacheFiles::playlistsCache);

bool succeeded(const QJsonObject &answer)
{
    // A missing or non-integer status reads as 0 and so counts as a failure.
    return intMember(answer, QStringLiteral("status")) == 1;
}

// The service's own message, or the fallback text with its error code.
QString failureMessage(const QJsonObject &answer, const QString &fallback)
{
    const QString message = textMember(answer, QStringLiteral("message"));
    // With no message and error_code 7, the fallback's %1 becomes 7; a missing code shows as 0.
    return message.isEmpty() ? fallback.arg(intMember(answer, QStringLiteral("error_code"))) : message;
}

QString networkErrorText(const QString &errorText)
{
    return UserManager::tr("网络错误: ") + errorText;
}

QString malformedAnswerText()
{
    return UserManager::tr("服务器返回数据格式错误");
}

// The list (the user's own, or a playlist) and the page as sent, even if the service redirected the request elsewhere:
// the answer itself need not say which list it belongs to.
struct AskedFor
{
    QString list;
    int page = 0;
};

AskedFor askedFor(const Net::BoundedReply *reply, const QString &listKey)
{
    const QUrlQuery request(reply->request().url());
    // A request without a page parameter gives page 0, since toInt() of an empty text is 0.
    return { request.queryItemValue(listKey, QUrl::FullyDecoded),
        request.queryItemValue(QStringLiteral("page")).toInt() };
}

} // namespace

UserManager::UserManager(QObject *parent)
    : QObject(parent)
{ }

QString UserManager::nickname() const
{
    // After endSession() the name is still there and is shown, although isLoggedIn() is already
    // false; only logout() brings back the placeholder.
    return m_session.nickname().isEmpty() ? tr("未登录") : m_session.nickname();
}

void UserManager::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void UserManager::login(const QString &username, const QString &password)
{
    if (username.isEmpty() || password.isEmpty()) {
        Q_EMIT loginFailed(tr("用户名或密码不能为空"));
        return;
    }
    setIsLoading(true);
    m_requests.post(QStringLiteral("/login"),
        { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } }, Lane::Session,
        [this](Net::BoundedReply *reply) { handleLoginReply(reply); });
}

void UserManager::loginByPhone(const QString &mobile, const QString &code)
{
    if (mobile.isEmpty() || code.isEmpty()) {
        Q_EMIT loginFailed(tr("手机号或验证码不能为空"));
        return;
    }
    setIsLoading(true);
    m_requests.post(QStringLiteral("/login/cellphone"),
        { { QStringLiteral("mobile"), mobile }, { QStringLiteral("code"), code } }, Lane::Session,
        [this](Net::BoundedReply *reply) { handleLoginReply(reply); });
}

// Both ways of logging in end here. The checks go from the outside in: transport, JSON object, the
// service's status, and last the token, which apply() demands. Each failure emits loginFailed once
// and leaves an existing session untouched.
void UserManager::handleLoginReply(Net::BoundedReply *reply)
{
    setIsLoading(false);
    const AccountRequests::Answer answer = AccountRequests::takeAnswer(reply);
    if (answer.networkError) {
        Q_EMIT loginFailed(networkErrorText(answer.errorText));
        return;
    }
    if (!answer.document.isObject()) {
        Q_EMIT loginFailed(malformedAnswerText());
        return;
    }
    const QJsonObject object = answer.document.object();
    if (!succeeded(object)) {
        Q_EMIT loginFailed(failureMessage(object, tr("登录失败 (错误码: %1)")));
        return;
    }
    if (!m_session.apply(object)) {
        Q_EMIT loginFailed(malformedAnswerText());
        return;
    }
    Q_EMIT loginStatusChanged();
    Q_EMIT userInfoUpdated();
    Q_EMIT loginSuccess();
}

void UserManager::sendCaptcha(const QString &mobile)
{
    if (mobile.isEmpty()) {
        Q_EMIT captchaSent(false, tr("手机号不能为空"));
        return;
    }
    // Unlike a login or a refresh, this request does not touch the loading state.
    m_requests.post(QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), mobile } }, Lane::Session,
        [this](Net::BoundedReply *reply) { handleCaptchaReply(reply); });
}

void UserManager::handleCaptchaReply(Net::BoundedReply *reply)
{
    const AccountRequests::Answer answer = AccountRequests::takeAnswer(reply);
    if (answer.networkError) {
        Q_EMIT captchaSent(false, networkErrorText(answer.errorText));
        return;
    }
    if (!answer.document.isObject()) {
        Q_EMIT captchaSent(false, malformedAnswerText());
        return;
    }
    const QJsonObject object = answer.document.object();
    // An error_code of 0 counts as sent even when status is not 1, and intMember also gives 0 for
    // a missing code. The failure text below is therefore reached only with a nonzero code.
    if (succeeded(object) || intMember(object, QStringLiteral("error_code")) == 0) {
        Q_EMIT captchaSent(true, tr("验证码已发送"));
        return;
    }
    Q_EMIT captchaSent(false, failureMessage(object, tr("发送失败 (错误码: %1)")));
}

void UserManager::refreshToken()
{
    if (!isLoggedIn()) {
        // Callers get a result even when there is nothing to refresh, and no request goes out.
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    setIsLoading(true);
    m_requests.post(QStringLiteral("/login/token"), { { tokenKey, token() }, { useridKey, userid() } }, Lane::Session,
        [this](Net::BoundedReply *reply) { handleRefreshReply(reply); });
}

// The session a request was sent for is still the one there is: no logout or other login came in between.
bool UserManager::sentForThisSession(const Net::BoundedReply *reply) const
{
    const QUrlQuery request(reply->request().url());
    // After a logout both values here are empty, while a refresh is sent only with both filled, so
    // its late reply cannot match. A new token from another login or refresh makes it outdated in
    // the same way.
    return request.queryItemValue(tokenKey, QUrl::FullyDecoded) == token()
        && request.queryItemValue(useridKey, QUrl::FullyDecoded) == userid();
}

void UserManager::handleRefreshReply(Net::BoundedReply *reply)
{
    // Comes before the check below, so that a dropped reply also ends the loading state.
    setIsLoading(false);
    // A refresh of a session that has ended since says nothing of this one: taking it would bring back the user who
    // logged out, and its failure would end the next user's session.
    if (!sentForThisSession(reply)) {
        // takeAnswer, which otherwise schedules the deletion, is not reached on this path. No
        // tokenRefreshResult is emitted for such a reply.
        reply->deleteLater();
        return;
    }
    const AccountRequests::Answer answer = AccountRequests::takeAnswer(reply);
    // Failing to reach the service ends the session just as a refusal does. An answer that was too
    // large is not a network error for takeAnswer: it arrives with an empty document and falls
    // into the next case, which keeps the session.
    if (answer.networkError) {
        endSession();
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    // A body that is no JSON object, or a success without a token, says nothing about the session: it stays.
    if (!answer.document.isObject()) {
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    const QJsonObject object = answer.document.object();
    if (!succeeded(object)) {
        endSession();
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    if (!m_session.apply(object)) {
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    Q_EMIT loginStatusChanged();
    Q_EMIT userInfoUpdated();
    Q_EMIT tokenRefreshResult(true);
}

void UserManager::logout()
{
    m_session.clear();
    // The cache is closed before the signals, so a page that reloads in answer to them does not
    // get the former user's data.
    m_cache.forgetEndedSession();
    Q_EMIT loginStatusChanged();
    Q_EMIT userInfoUpdated();
}

void UserManager::endSession()
{
    // The name and picture stay in memory here, so unlike logout() this emits no userInfoUpdated.
    m_session.end();
    m_cache.forgetEndedSession();
    Q_EMIT loginStatusChanged();
}

void UserManager::fetchUserDetail()
{
    // Without a session the fetch methods return silently: no request, no signal. Callers must not
    // wait for an answer in that case.
    if (!isLoggedIn())
        return;
    m_requests.post(QStringLiteral("/user/detail"),
        { { QStringLiteral("token"), token() }, { QStringLiteral("userid"), userid() } }, Lane::UserData,
        [this](Net::BoundedReply *reply) { handleUserDetailReply(reply); });
}

void UserManager::fetchUserPlaylist(int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    qCDebug(lcAccount) << "fetchUserPlaylist userid:" << userid();
    // post() builds the request at once, so it carries the token of this moment even if it then
    // waits in the queue.
    m_requests.post(QStringLiteral("/user/playlist"),
        { { QStringLiteral("token"), token() }, { QStringLiteral("userid"), userid() },
            { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("pagesize"), QString::number(pagesize) } },
        Lane::UserData, [this](Net::BoundedReply *reply) { handleUserPlaylistReply(reply); });
}

void UserManager::fetchPlaylistDetail(const QString &globalCollectionId, int page, int pagesize)
{
    if (!isLoggedIn())
        return;
    m_requests.post(QStringLiteral("/playlist/track/all"),
        { { QStringLiteral("id"), globalCollectionId }, { QStringLiteral("token"), token() },
            { QStringLiteral("userid"), userid() }, { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("pagesize"), QString::number(pagesize) } },
        Lane::UserData, [this](Net::BoundedReply *reply) { handlePlaylistDetailReply(reply); });
}

void UserManager::handleUserDetailReply(Net::BoundedReply *reply)
{
    if (const std::optional<QVariantMap> data = takeAndCache(reply, userDetailCacheName))
        Q_EMIT userDetailReceived(*data);
}

void UserManager::handleUserPlaylistReply(Net::BoundedReply *reply)
{
    // Copied out first, because takeAndCache gives the reply up for deletion. The list here is the
    // user id the request carried.
    const AskedFor asked = askedFor(reply, QStringLiteral("userid"));
    if (const std::optional<QVariantMap> data = takeAndCache(reply, playlistsCacheName)) {
        Q_EMIT userPlaylistReceived(*data);
        // The first signal carries only the data; this one also says which list and page were
        // asked for, so that answers to several requests can be told apart.
        Q_EMIT userPlaylistPageReceived(asked.list, asked.page, *data);
    }
}

void UserManager::handlePlaylistDetailReply(Net::BoundedReply *reply)
{
    const AskedFor asked = askedFor(reply, QStringLiteral("id"));
    // The file is named after the playlist and not the page, so each page that arrives replaces
    // the one cached before it.
    if (const std::optional<QVariantMap> data = takeAndCache(reply, CacheFiles::playlistName(asked.list))) {
        Q_EMIT playlistDetailReceived(*data);
        Q_EMIT playlistPageReceived(asked.list, asked.page, *data);
    }
}

// The service's status is not looked at: an error answer replaces the cache like any other, and the pages find no
// list in it. Nothing when the reply failed or is not a JSON object.
std::optional<QVariantMap> UserManager::takeAndCache(Net::BoundedReply *reply, const QString &cacheName)
{
    const AccountRequests::Answer answer = AccountRequests::takeAnswer(reply);
    // A failed reply returns before the write, so the last good cache file stays.
    if (answer.networkError || !answer.document.isObject())
        return std::nullopt;
    // An empty name only skips the file; the data still goes to the caller.
    if (!cacheName.isEmpty())
        m_cache.write(cacheName, answer.document);
    return answer.document.object().toVariantMap();
}

QVariantMap UserManager::loadCachedUserDetail()
{
    // Empty after a session has ended in this run, until a new profile has been written.
    return m_cache.load(userDetailCacheName);
}

QVariantMap UserManager::loadCachedPlaylists()
{
    return m_cache.load(playlistsCacheName);
}

QVariantMap UserManager::loadCachedPlaylistDetail(const QString &globalCollectionId)
{
    return m_cache.load(CacheFiles::playlistName(globalCollectionId));
}

void UserManager::cacheUserDetail(const QVariantMap &data)
{
    // Goes through the same write as a service answer, so after an ended session it makes the
    // cached profile loadable again.
    m_cache.write(userDetailCacheName, QJsonDocument(QJsonObject::fromVariantMap(data)));
}
