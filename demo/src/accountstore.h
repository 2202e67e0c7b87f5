// Demo accounts: SMS codes for any mobile number, the password account, signed session tokens and user profiles.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

struct DemoUser
{
    qint64 userId = 0;
    QString nickname;
    bool vip = false;
    int vipType = 0;
    QString province;
    QString city;
    QString descri;
    QString birthday;
    QString occupation;
    int follows = 0;
    int fans = 0;
    int friends = 0;

    QString avatarKey() const { return QStringLiteral("avatar-%1").arg(userId); }
};

class AccountStore
{
public:
    struct Settings
    {
        QByteArray signingKey; // signs the session tokens; tokens outlive a restart as long as the key does
        QString fixedSmsCode; // empty: a fresh random code for every request
        qint64 tokenLifetimeSeconds = 30 * 24 * 3600;
        std::function<qint64()> clock; // seconds since the epoch; the system clock when empty
    };

    static constexpr char demoUsername[] = "demo";
    static constexpr char demoPassword[] = "korvel";
    static constexpr qint64 demoUserId = 20240501;
    static constexpr qint64 smsCodeLifetimeSeconds = 300;
    static constexpr int smsCodeAttempts = 5;

    explicit AccountStore(Settings settings);

    static bool isMobileNumber(const QString &text);
    static qint64 userIdForMobile(const QString &mobile);

    // Issues a code for the number and returns it (the demo "sends" it by printing it to the log).
    QString sendSmsCode(const QString &mobile);
    // True once per issued code; a code dies after its lifetime or too many wrong attempts. The fixed code of the
    // settings is accepted for every number, sent or not.
    bool acceptSmsCode(const QString &mobile, const QString &code);

    std::optional<qint64> passwordLogin(const QString &username, const QString &password) const;

    QString issueToken(qint64 userId) const;
    bool isTokenValid(const QString &token, qint64 userId) const;
    QString vipToken(qint64 userId) const;

    DemoUser user(qint64 userId) const;

    // The signing key kept in the state directory, created there on first use; a fresh in-memory key (with a
    // warning) when the directory cannot hold it.
    static QByteArray loadOrCreateSigningKey(const QString &stateDirectory);

private:
    struct PendingCode
    {
        QString code;
        qint64 expiresAt = 0;
        int attemptsLeft = smsCodeAttempts;
    };

    qint64 now() const;
    QByteArray signature(const QByteArray &payload) const;
    void dropExpiredCodes();

    Settings m_settings;
    QHash<QString, PendingCode> m_codes;
};
