// The per-platform half of the credential protection: sealing bytes for the current user and opening them again.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform::TokenProtectionBackend {

std::optional<QByteArray> seal(const QByteArray &plain);

// No value when the bytes were not sealed for this user or were altered.
std::optional<QByteArray> open(const QByteArray &sealed);

// What seals them and its version, as the about page names it ("libsodium 1.0.18").
QString libraryVersion();

} // namespace Platform::TokenProtectionBackend
