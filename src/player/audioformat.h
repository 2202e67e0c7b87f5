// What audio a file holds, told by its first bytes rather than by its name.
#pragma once

#include <QByteArray>
#include <QString>

namespace AudioFormat {

// How many leading bytes extensionOf needs.
inline constexpr int headBytes = 12;

// ".wav", ".mp3", ".flac", ".ogg" or ".m4a"; ".mp3", what the service serves, when the bytes say nothing.
QString extensionOf(const QByteArray &head);

} // namespace AudioFormat
