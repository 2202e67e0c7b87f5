// Keeps the session credentials in the settings store readable only by the user who stored them.
#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The stored form of a credential: a marker followed by the protected bytes in base64. Empty text stays empty.
// Gives no value when protection is unavailable (no key could be made, the system refused), so that the caller
// can leave the credential unstored rather than store it in clear.
std::optional<QString> protectSecret(const QString &secret);

// True when stored text carries the protection marker.
bool isProtectedSecret(const QString &stored);

// The credential back from its stored form. Text without the marker is a plain value from an older store and comes
// back as it is; protected text that does not open for this user (another key, altered, cut short) gives no value.
std::optional<QString> unprotectSecret(const QString &stored);

// The library that protects them, with its version.
QString secretProtectionLibrary();

// Outside Windows: the file with the user's random key, readable only by its owner, created on first use.
QString secretKeyFilePath();

} // namespace Platform
