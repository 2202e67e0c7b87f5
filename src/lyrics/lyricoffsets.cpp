/*
 * Loads a JSON object of hash and millisecond pairs once, at construction, and answers lookups
 * from memory. Each real change rewrites the whole file at once, so callers need no separate save.
 * A failed write is only logged; the new offset stays in memory.
 */
#include "lyricoffsets.h"
#include "player/playbacklog.h"

#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "player/wholefilewrite.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

LyricOffsets::LyricOffsets()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const qint64 offset = it.value().toInteger();
        // A value that is not a whole number reads as 0, so it is dropped here too.
        if (!it.key().isEmpty() && offset != 0)
            m_offsets.insert(it.key(), offset);
    }
}

QString LyricOffsets::filePath()
{
    return CacheFiles::path(QString::fromLatin1(CacheFiles::lyricOffsetsFile));
}

void LyricOffsets::setOffset(const QString &songhash, qint64 offsetMs)
{
    // An unknown song counts as 0, so setting 0 for it writes nothing.
    if (songhash.isEmpty() || offsetFor(songhash) == offsetMs)
        return;
    if (offsetMs == 0)
        m_offsets.remove(songhash);
    else
        m_offsets.insert(songhash, offsetMs);
    save();
}

void LyricOffsets::save() const
{
    Platform::ensureCacheDirectory();
    QJsonObject stored;
    for (auto it = m_offsets.constBegin(); it != m_offsets.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    if (Playback::writeWholeFile(filePath(), QJsonDocument(stored).toJson(QJsonDocument::Compact))
        != Playback::WholeFileWrite::Written)
        qCWarning(lcPlayback) << "无法保存歌词偏移:" << filePath();
}
