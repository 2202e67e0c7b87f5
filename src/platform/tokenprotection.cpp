#include "tokenprotection.h"

#include "tokenprotection_backend.h"

#include <QStandardPaths>

namespace Platform {

namespace {

// Chosen so that no token the service issues can begin with it: tokens are hexadecimal or base64 text.
constexpr QLatin1String protectionMarker("korvel-protected:1:");

} // namespace

std::optional<QString> protectSecret(const QString &secret)
{
    if (secret.isEmpty())
        return QString();
    const std::optional<QByteArray> sealed = TokenProtectionBackend::seal(secret.toUtf8());
    if (!sealed)
        return std::nullopt;
    return protectionMarker + QString::fromLatin1(sealed->toBase64());
}

bool isProtectedSecret(const QString &stored)
{
    return stored.startsWith(protectionMarker);
}

std::optional<QString> unprotectSecret(const QString &stored)
{
    if (!isProtectedSecret(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(protectionMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> plain = TokenProtectionBackend::open(*decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QString secretProtectionLibrary()
{
    return TokenProtectionBackend::libraryVersion();
}

QString secretKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/KorvelMusic/session.key");
}

} // namespace Platform
