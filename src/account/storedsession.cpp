/*
 * Keeps the session in member fields and mirrors it in the settings store. The constructor fills
 * the fields from the store, apply() replaces them from a service answer and saves them, and end()
 * and clear() empty the store. The token and the VIP token pass through storeSecret and
 * loadSecret, the other values are stored as they are.
 */
#include "storedsession.h"

#include "accountlog.h"
#include "serviceanswer.h"

#include "net/serviceendpoints.h"
#include "platform/tokenprotection.h"

#include <QJsonObject>

#include <optional>

using ServiceAnswer::intMember;
using ServiceAnswer::textMember;

namespace {

// load, save and clearStore share these names; after a rename the value under the old key would be
// neither read nor removed.
const QString tokenKey = QStringLiteral("token");
const QString useridKey = QStringLiteral("userid");
const QString nicknameKey = QStringLiteral("nickname");
const QString avatarUrlKey = QStringLiteral("avatarUrl");
const QString isVipKey = QStringLiteral("isVip");
const QString vipTypeKey = QStringLiteral("vipType");
const QString vipTokenKey = QStringLiteral("vipToken");

} // namespace

StoredSession::StoredSession()
    : m_settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication))
{
    load();
}

bool StoredSession::apply(const QJsonObject &answer)
{
    // The token is checked before any field is assigned, so a refused answer leaves the current
    // session and the store as they were.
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
    save();
    return true;
}

void StoredSession::end()
{
    // The store loses the name and picture as well, so they outlast the session only in memory and
    // are gone after a restart.
    clearStore();
    m_token.clear();
    m_userid.clear();
}

void StoredSession::clear()
{
    m_token.clear();
    m_userid.clear();
    m_nickname.clear();
    m_avatarUrl.clear();
    m_vipToken.clear();
    m_isVip = false;
    m_vipType = 0;
    clearStore();
}

void StoredSession::save()
{
    storeSecret(tokenKey, m_token);
    m_settings.setValue(useridKey, m_userid);
    m_settings.setValue(nicknameKey, m_nickname);
    m_settings.setValue(avatarUrlKey, m_avatarUrl);
    m_settings.setValue(isVipKey, m_isVip);
    m_settings.setValue(vipTypeKey, m_vipType);
    storeSecret(vipTokenKey, m_vipToken);
    // One sync after all the values writes the pending changes out now instead of leaving that to
    // QSettings.
    m_settings.sync();
}

void StoredSession::load()
{
    // Either credential can set the flag, and loadSecret never resets it, so one found in clear
    // causes both to be stored again.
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

void StoredSession::clearStore()
{
    for (const QString &key : { tokenKey, useridKey, nicknameKey, avatarUrlKey, isVipKey, vipTypeKey, vipTokenKey })
        m_settings.remove(key);
    m_settings.sync();
}

// Without protection the credential is left out: the session then lasts until the program ends.
void StoredSession::storeSecret(const QString &key, const QString &secret)
{
    const std::optional<QString> stored = Platform::protectSecret(secret);
    if (stored) {
        m_settings.setValue(key, *stored);
        return;
    }
    m_settings.remove(key);
    qCWarning(lcAccount) << "the credential" << key << "cannot be protected and is not stored";
}

QString StoredSession::loadSecret(const QString &key, bool *storedInClear)
{
    const QString stored = m_settings.value(key).toString();
    const std::optional<QString> secret = Platform::unprotectSecret(stored);
    // A value that cannot be opened reads as empty, and an empty token makes isLoggedIn() false.
    // The stored value itself is not removed here.
    if (!secret) {
        qCWarning(lcAccount) << "the stored credential" << key << "does not open for this user; no session";
        return QString();
    }
    // An empty value means nothing was stored, so it must not count as a credential in clear.
    if (!stored.isEmpty() && !Platform::isProtectedSecret(stored))
        *storedInClear = true;
    return *secret;
}
