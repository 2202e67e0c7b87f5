// The user's session as the service gave it (token, user id, name, picture, VIP state and VIP token), kept in the
// settings store with its two credentials protected for this user, and read back at start.
#pragma once

#include <QSettings>
#include <QString>

class QJsonObject;

class StoredSession
{
public:
    // Reads the stored session; credentials an older store kept in clear are protected at once.
    StoredSession();

    bool isLoggedIn() const { return !m_token.isEmpty() && !m_userid.isEmpty(); }
    QString token() const { return m_token; }
    QString userid() const { return m_userid; }
    QString nickname() const { return m_nickname; }
    QString avatarUrl() const { return m_avatarUrl; }
    bool isVip() const { return m_isVip; }

    // Takes the session of a login or refresh answer that succeeded, and stores it; false (nothing taken) when the
    // answer holds no token.
    bool apply(const QJsonObject &answer);
    // The service ended the session: its credentials go; the rest of the profile stays in memory, so that the
    // account area still shows who was logged in.
    void end();
    // The user logged out: nothing of the session stays.
    void clear();

private:
    void save();
    void load();
    void clearStore();
    void storeSecret(const QString &key, const QString &secret);
    QString loadSecret(const QString &key, bool *storedInClear);

    QSettings m_settings;
    QString m_token;
    QString m_userid;
    QString m_nickname;
    QString m_avatarUrl;
    bool m_isVip = false;
    int m_vipType = 0;
    QString m_vipToken;
};
