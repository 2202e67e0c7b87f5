#include "accountstore.h"

#include "demolog.h"
#include "demorandom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <iterator>

namespace {

constexpr int maxPendingCodes = 10000;

const char *const provinces[][2] = {
    { "浙江", "杭州" },
    { "广东", "深圳" },
    { "四川", "成都" },
    { "北京", "北京" },
    { "上海", "上海" },
    { "湖北", "武汉" },
};
const char *const signatures[] = {
    "耳机是通往另一个世界的门。",
    "今天也要好好听歌。",
    "",
    "喜欢下雨天和老唱片。",
    "Music is my favourite place.",
};
const char *const occupations[] = { "设计师", "学生", "程序员", "", "摄影师", "教师" };

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    int difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

} // namespace

AccountStore::AccountStore(Settings settings)
    : m_settings(std::move(settings))
{
    if (m_settings.signingKey.isEmpty())
        m_settings.signingKey = randomBytes(32);
}

bool AccountStore::isMobileNumber(const QString &text)
{
    static const QRegularExpression elevenDigits(QStringLiteral("^1\\d{10}$"));
    return elevenDigits.match(text).hasMatch();
}

qint64 AccountStore::userIdForMobile(const QString &mobile)
{
    return 10000000 + qint64(stableHash(mobile) % 90000000ULL);
}

QString AccountStore::sendSmsCode(const QString &mobile)
{
    dropExpiredCodes();
    const QString code = m_settings.fixedSmsCode.isEmpty()
        ? QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'))
        : m_settings.fixedSmsCode;
    m_codes.insert(mobile, { code, now() + smsCodeLifetimeSeconds, smsCodeAttempts });
    return code;
}

bool AccountStore::acceptSmsCode(const QString &mobile, const QString &code)
{
    if (!m_settings.fixedSmsCode.isEmpty() && code == m_settings.fixedSmsCode) {
        m_codes.remove(mobile);
        return true;
    }
    auto pending = m_codes.find(mobile);
    if (pending == m_codes.end())
        return false;
    if (pending->expiresAt < now()) {
        m_codes.erase(pending);
        return false;
    }
    if (constantTimeEquals(pending->code.toUtf8(), code.toUtf8())) {
        m_codes.erase(pending);
        return true;
    }
    if (--pending->attemptsLeft <= 0)
        m_codes.erase(pending);
    return false;
}

std::optional<qint64> AccountStore::passwordLogin(const QString &username, const QString &password) const
{
    const bool matches = constantTimeEquals(username.toUtf8(), QByteArray(demoUsername))
        & constantTimeEquals(password.toUtf8(), QByteArray(demoPassword));
    if (!matches)
        return std::nullopt;
    return demoUserId;
}

QString AccountStore::issueToken(qint64 userId) const
{
    const QByteArray payload
        = QByteArray::number(userId) + '.' + QByteArray::number(now() + m_settings.tokenLifetimeSeconds);
    return QString::fromLatin1(payload + '.' + signature(payload));
}

bool AccountStore::isTokenValid(const QString &token, qint64 userId) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3 || parts[0] != QByteArray::number(userId))
        return false;
    bool expiryOk = false;
    const qint64 expiresAt = parts[1].toLongLong(&expiryOk);
    if (!expiryOk || expiresAt < now())
        return false;
    return constantTimeEquals(signature(parts[0] + '.' + parts[1]), parts[2]);
}

QString AccountStore::vipToken(qint64 userId) const
{
    return QString::fromLatin1(signature("vip." + QByteArray::number(userId)));
}

DemoUser AccountStore::user(qint64 userId) const
{
    DemoRandom random(quint64(userId) * 31 + 7);
    DemoUser user;
    user.userId = userId;
    user.nickname = userId == demoUserId ? QStringLiteral("Korvel演示用户")
                                         : QStringLiteral("乐迷%1").arg(userId % 10000, 4, 10, QLatin1Char('0'));
    user.vip = userId == demoUserId || userId % 2 == 0;
    user.vipType = user.vip ? 1 : 0;
    const auto &place = provinces[random.bounded(0, std::size(provinces) - 1)];
    user.province = QString::fromUtf8(place[0]);
    user.city = QString::fromUtf8(place[1]);
    user.descri = QString::fromUtf8(signatures[random.bounded(0, std::size(signatures) - 1)]);
    user.birthday = QStringLiteral("%1-%2-%3")
                        .arg(random.bounded(1985, 2005))
                        .arg(random.bounded(1, 12), 2, 10, QLatin1Char('0'))
                        .arg(random.bounded(1, 28), 2, 10, QLatin1Char('0'));
    user.occupation = QString::fromUtf8(occupations[random.bounded(0, std::size(occupations) - 1)]);
    user.follows = random.bounded(0, 300);
    user.fans = random.bounded(0, 5000);
    user.friends = random.bounded(0, 120);
    return user;
}

QByteArray AccountStore::loadOrCreateSigningKey(const QString &stateDirectory)
{
    const QString path = stateDirectory + QStringLiteral("/token-signing.key");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = QByteArray::fromHex(file.readAll().trimmed());
        if (key.size() >= 32)
            return key;
    }
    const QByteArray key = randomBytes(32);
    file.close();
    if (!QDir().mkpath(stateDirectory) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(key.toHex()) <= 0) {
        qCWarning(lcDemo) << "Cannot keep the token signing key in" << path
                          << "- sessions will not survive a restart of the service";
    }
    return key;
}

qint64 AccountStore::now() const
{
    return m_settings.clock ? m_settings.clock() : QDateTime::currentSecsSinceEpoch();
}

QByteArray AccountStore::signature(const QByteArray &payload) const
{
    return QMessageAuthenticationCode::hash(payload, m_settings.signingKey, QCryptographicHash::Sha256)
        .toHex()
        .left(40);
}

void AccountStore::dropExpiredCodes()
{
    if (m_codes.size() < maxPendingCodes)
        return;
    const qint64 current = now();
    m_codes.removeIf([current](const auto &entry) { return entry.value().expiresAt < current; });
    if (m_codes.size() >= maxPendingCodes)
        m_codes.erase(m_codes.begin());
}
