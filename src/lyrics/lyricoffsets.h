// How far the user has moved each song's lyric, by song hash, kept in one file of the cache directory. A positive
// offset shows the lyric later, a negative one earlier.
#pragma once

#include <QHash>
#include <QString>

class LyricOffsets
{
public:
    // One press of a shift control.
    static constexpr qint64 stepMs = 500;

    // Reads the file; a missing or garbled one gives no offsets.
    LyricOffsets();

    qint64 offsetFor(const QString &songhash) const { return m_offsets.value(songhash, 0); }
    // Keeps the offset and writes the file; 0 forgets the song.
    void setOffset(const QString &songhash, qint64 offsetMs);

    static QString filePath();

private:
    void save() const;

    QHash<QString, qint64> m_offsets;
};
