// The per-platform half of the credential protection: sealing bytes for the current user and opening them again.
#pragma once

#include <QByteArray>

#include <optional>

namespace Platform::TokenProtectionBackend {

std::optional<QByteArray> seal(const QByteArray &plain);

// No value when the bytes were not sealed for this user or were altered.
std::optional<QByteArray> open(const QByteArray &sealed);

} // namespace Platform::TokenProtectionBackend
