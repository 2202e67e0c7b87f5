/*
 * Writes through QSaveFile and tells apart a file that could not be opened from one that could not
 * be finished.
 */
#include "wholefilewrite.h"

#include <QSaveFile>

namespace Playback {

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WholeFileWrite::CannotOpen;
    // Buffered bytes reach the file in flush(), so error() is asked after it.
    const bool written = file.write(content) == content.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        file.cancelWriting();
        file.commit(); // removes the temporary file; the old one stays
        return WholeFileWrite::Incomplete;
    }
    return file.commit() ? WholeFileWrite::Written : WholeFileWrite::Incomplete;
}

} // namespace Playback
