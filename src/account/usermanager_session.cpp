// Login by password or SMS code, token refresh, logout, and the session in the settings store.
#include "usermanager.h"

#include "accountlog.h"
#include "net/boundedreply.h"
#include "platform/tokenprotection.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

#include <climits>
#include <cmath>

namespace {

const QString tokenKey = QStringLiteral("token");
const QString useridKey = QStringLiteral("userid");
const QString nicknameKey = QStringLiteral("nickname");
const QString avatarUrlKey = QStringLiteral("avatarUrl");
const QString isVipKey = QStringLiteral("isVip");
const QString vipTypeKey = QStringLiteral("vipType");
const QString vipTokenKey = QStringLiteral("vipToken");

// The service's integers: anything but a whole JSON number within the 32-bit range reads as 0.
int intMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return 0;
    return int(number);
}

QString textMember(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

bool succeeded(const QJsonObject &answer)
{
    return intMember(answer, QStringLiteral("status")) == 1;
}

// The service's own message, or the fallback text with its error code.
QString failureMessage(const QJsonObject &answer, const QString &fallback)
{
    const QString message = textMember(answer, QStringLiteral("message"));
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

} // namespace

void UserManager::login(const QString &username, const QString &password)
{
    if (username.isEmpty() || password.isEmpty()) {
        Q_EMIT loginFailed(tr("用户名或密码不能为空"));
        return;
    }
    setIsLoading(true);
    sendPostRequest(QStringLiteral("/login"),
        { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } },
        &UserManager::handleLoginReply, Lane::Session);
}

void UserManager::loginByPhone(const QString &mobile, const QString &code)
{
    if (mobile.isEmpty() || code.isEmpty()) {
        Q_EMIT loginFailed(tr("手机号或验证码不能为空"));
        return;
    }
    setIsLoading(true);
    sendPostRequest(QStringLiteral("/login/cellphone"),
        { { QStringLiteral("mobile"), mobile }, { QStringLiteral("code"), code } }, &UserManager::handlePhoneLoginReply,
        Lane::Session);
}

void UserManager::handlePhoneLoginReply(Net::BoundedReply *reply)
{
    handleLoginReply(reply);
}

void UserManager::handleLoginReply(Net::BoundedReply *reply)
{
    setIsLoading(false);
    const Answer answer = takeAnswer(reply);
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
    if (!applySession(object)) {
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
    sendPostRequest(QStringLiteral("/captcha/sent"), { { QStringLiteral("mobile"), mobile } },
        &UserManager::handleCaptchaReply, Lane::Session);
}

void UserManager::handleCaptchaReply(Net::BoundedReply *reply)
{
    const Answer answer = takeAnswer(reply);
    if (answer.networkError) {
        Q_EMIT captchaSent(false, networkErrorText(answer.errorText));
        return;
    }
    if (!answer.document.isObject()) {
        Q_EMIT captchaSent(false, malformedAnswerText());
        return;
    }
    const QJsonObject object = answer.document.object();
    if (succeeded(object) || intMember(object, QStringLiteral("error_code")) == 0) {
        Q_EMIT captchaSent(true, tr("验证码已发送"));
        return;
    }
    Q_EMIT captchaSent(false, failureMessage(object, tr("发送失败 (错误码: %1)")));
}

void UserManager::refreshToken()
{
    if (!isLoggedIn()) {
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    setIsLoading(true);
    sendPostRequest(QStringLiteral("/login/token"), { { tokenKey, m_token }, { useridKey, m_userid } },
        &UserManager::handleRefreshReply, Lane::Session);
}

// The session a request was sent for is still the one there is: no logout or other login came in between.
bool UserManager::sentForThisSession(const Net::BoundedReply *reply) const
{
    const QUrlQuery request(reply->request().url());
    return request.queryItemValue(tokenKey, QUrl::FullyDecoded) == m_token
        && request.queryItemValue(useridKey, QUrl::FullyDecoded) == m_userid;
}

void UserManager::handleRefreshReply(Net::BoundedReply *reply)
{
    setIsLoading(false);
    // A refresh of a session that has ended since says nothing of this one: taking it would bring back the user who
    // logged out, and its failure would end the next user's session.
    if (!sentForThisSession(reply)) {
        reply->deleteLater();
        return;
    }
    const Answer answer = takeAnswer(reply);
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
    if (!applySession(object)) {
        Q_EMIT tokenRefreshResult(false);
        return;
    }
    Q_EMIT loginStatusChanged();
    Q_EMIT userInfoUpdated();
    Q_EMIT tokenRefreshResult(true);
}

void UserManager::logout()
{
    m_token.clear();
    m_userid.clear();
    m_nickname.clear();
    m_avatarUrl.clear();
    m_vipToken.clear();
    m_isVip = false;
    m_vipType = 0;
    clearSettings();
    forgetCachesOfEndedSession();
    Q_EMIT loginStatusChanged();
    Q_EMIT userInfoUpdated();
}

bool UserManager::applySession(const QJsonObject &answer)
{
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    const QString token = textMember(data, QStringLiteral("token"));
    // Taking a success without a token would report a login that gives the user no session.
    if (token.isEmpty())
        return false;
    m_token = token;
    m_userid = QString::number(intMember(data, QStringLiteral("userid")));
    m_nickname = textMember(data, QStringLiteral("nickname"));
    m_avatarUrl = textMember(data, QStringLiteral("pic"));
    m_isVip = intMember(data, QStringLiteral("is_vip")) == 1;
    m_vipType = intMember(data, QStringLiteral("vip_type"));
    m_vipToken = textMember(data, QStringLiteral("vip_token"));
    saveToSettings();
    return true;
}

// The rest of the profile stays in memory, so the account area still shows who was logged in.
void UserManager::endSession()
{
    clearSettings();
    m_token.clear();
    m_userid.clear();
    forgetCachesOfEndedSession();
    Q_EMIT loginStatusChanged();
}

void UserManager::saveToSettings()
{
    storeSecret(tokenKey, m_token);
    m_settings.setValue(useridKey, m_userid);
    m_settings.setValue(nicknameKey, m_nickname);
    m_settings.setValue(avatarUrlKey, m_avatarUrl);
    m_settings.setValue(isVipKey, m_isVip);
    m_settings.setValue(vipTypeKey, m_vipType);
    storeSecret(vipTokenKey, m_vipToken);
    m_settings.sync();
}

void UserManager::loadFromSettings()
{
    bool storedInClear = false;
    m_token = loadSecret(tokenKey, &storedInClear);
    m_userid = m_settings.value(useridKey).toString();
    m_nickname = m_settings.value(nicknameKey).toString();
    m_avatarUrl = m_settings.value(avatarUrlKey).toString();
    m_isVip = m_settings.value(isVipKey).toBool();
    m_vipType = m_settings.value(vipTypeKey).toInt();
    m_vipToken = loadSecret(vipTokenKey, &storedInClear);
    // An older store kept the credentials in clear; they are protected at once rather than at the next login.
    if (storedInClear) {
        storeSecret(tokenKey, m_token);
        storeSecret(vipTokenKey, m_vipToken);
        m_settings.sync();
    }
}

void UserManager::clearSettings()
{
    for (const QString &key : { tokenKey, useridKey, nicknameKey, avatarUrlKey, isVipKey, vipTypeKey, vipTokenKey })
        m_settings.remove(key);
    m_settings.sync();
}

// Without protection the credential is left out: the session then lasts until the program ends.
void UserManager::storeSecret(const QString &key, const QString &secret)
{
    const std::optional<QString> stored = Platform::protectSecret(secret);
    if (stored) {
        m_settings.setValue(key, *stored);
        return;
    }
    m_settings.remove(key);
    qCWarning(lcAccount) << "the credential" << key << "cannot be protected and is not stored";
}

QString UserManager::loadSecret(const QString &key, bool *storedInClear)
{
    const QString stored = m_settings.value(key).toString();
    const std::optional<QString> secret = Platform::unprotectSecret(stored);
    if (!secret) {
        qCWarning(lcAccount) << "the stored credential" << key << "does not open for this user; no session";
        return QString();
    }
    if (!stored.isEmpty() && !Platform::isProtectedSecret(stored))
        *storedInClear = true;
    return *secret;
}
