// Credential protection outside Windows: libsodium's secretbox under a random key kept in a file only the user reads.
#include "tokenprotection.h"
#include "tokenprotection_backend.h"
#include "platformlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <array>

namespace Platform::TokenProtectionBackend {

namespace {

constexpr qint64 keyBytes = crypto_secretbox_KEYBYTES;
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions othersAccess
    = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

// The key never outlives the operation that needed it.
struct SecretKey
{
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes {};
    ~SecretKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool readKey(SecretKey &key)
{
    QFile file(secretKeyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.permissions() & othersAccess) {
        qCWarning(lcPlatform) << "session key file was readable by others; restricted to its owner";
        file.setPermissions(ownerOnly);
    }
    return file.size() == keyBytes && file.read(reinterpret_cast<char *>(key.bytes.data()), keyBytes) == keyBytes;
}

// Replaces a missing or damaged key file. The file is created with owner-only permissions, so the key is never
// readable by others, not even for a moment.
bool createKey(SecretKey &key)
{
    const QString path = secretKeyFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        qCWarning(lcPlatform) << "cannot create the session key file" << path;
        return false;
    }
    crypto_secretbox_keygen(key.bytes.data());
    if (file.write(reinterpret_cast<const char *>(key.bytes.data()), keyBytes) != keyBytes || !file.flush()) {
        qCWarning(lcPlatform) << "cannot write the session key file" << path;
        file.remove();
        return false;
    }
    return true;
}

bool sodiumReady()
{
    return sodium_init() >= 0;
}

} // namespace

std::optional<QByteArray> seal(const QByteArray &plain)
{
    SecretKey key;
    // A second reading covers another process having created the key in between.
    if (!sodiumReady() || !(readKey(key) || createKey(key) || readKey(key)))
        return std::nullopt;
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nonce, key.bytes.data());
    return sealed;
}

std::optional<QByteArray> open(const QByteArray &sealed)
{
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    SecretKey key;
    if (sealed.size() < overhead || !sodiumReady() || !readKey(key))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes.data())
        != 0)
        return std::nullopt;
    return plain;
}

QString libraryVersion()
{
    return QStringLiteral("libsodium ") + QString::fromLatin1(sodium_version_string());
}

} // namespace Platform::TokenProtectionBackend
