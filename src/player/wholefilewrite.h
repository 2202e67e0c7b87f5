// Replacing a cache file so that it is either the old complete file or the new complete file, never a part of one.
#pragma once

#include <QByteArray>
#include <QString>

namespace Playback {

enum class WholeFileWrite { Written, CannotOpen, Incomplete };

// Writes the bytes beside the file and renames them over it only once all of them are on disk. QSaveFile alone
// commits a file that a full disk cut short (its commit does not see a failed flush), so the flush is checked here.
WholeFileWrite writeWholeFile(const QString &path, const QByteArray &content);

} // namespace Playback
