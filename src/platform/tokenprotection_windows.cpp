// Credential protection on Windows: the data protection API, bound to the user's logon.
#include "tokenprotection_backend.h"

#include <windows.h>
#include <dpapi.h>

namespace Platform::TokenProtectionBackend {

namespace {

// Ties the protected values to this program, so another program of the same user cannot open them by accident.
constexpr char entropyText[] = "KorvelMusic session";

DATA_BLOB blobOf(const QByteArray &bytes)
{
    return DATA_BLOB { DWORD(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData())) };
}

QByteArray takeBlob(DATA_BLOB &blob)
{
    QByteArray bytes(reinterpret_cast<const char *>(blob.pbData), qsizetype(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

DATA_BLOB entropy()
{
    static const QByteArray bytes(entropyText);
    return blobOf(bytes);
}

} // namespace

std::optional<QByteArray> seal(const QByteArray &plain)
{
    DATA_BLOB input = blobOf(plain);
    DATA_BLOB extra = entropy();
    DATA_BLOB output {};
    if (!CryptProtectData(&input, L"KorvelMusic", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return takeBlob(output);
}

std::optional<QByteArray> open(const QByteArray &sealed)
{
    DATA_BLOB input = blobOf(sealed);
    DATA_BLOB extra = entropy();
    DATA_BLOB output {};
    if (!CryptUnprotectData(&input, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return std::nullopt;
    return takeBlob(output);
}

QString libraryVersion()
{
    return QStringLiteral("Windows DPAPI");
}

} // namespace Platform::TokenProtectionBackend
