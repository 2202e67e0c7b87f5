// A list of songs kept for the user in one file of the cache directory, newest first: the favourites and the play
// history. Every change is written at once, whole, so that a crash leaves the previous list or the new one.
#pragma once

#include "songinfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class SongList : public QObject
{
    Q_OBJECT
    // Maps with the queue's field names: "title", "songhash", "singername", "union_cover", "album_name", "duration".
    Q_PROPERTY(QVariantList songs READ songs NOTIFY songsChanged)
    // For bindings that ask whether a song is in the list.
    Q_PROPERTY(QStringList hashes READ hashes NOTIFY songsChanged)
    Q_PROPERTY(int count READ count NOTIFY songsChanged)

public:
    // fileName lies in the cache directory; the list never holds more than capacity songs.
    SongList(const QString &fileName, int capacity, QObject *parent = nullptr);

    QList<SongInfo> list() const { return m_songs; }
    QVariantList songs() const { return m_shown; }
    QStringList hashes() const { return m_hashes; }
    int count() const { return int(m_songs.size()); }
    QString filePath() const;

    Q_INVOKABLE bool contains(const QString &songhash) const { return m_hashes.contains(songhash); }
    Q_INVOKABLE void remove(const QString &songhash);
    Q_INVOKABLE void clear();

    // Reads the file again; a missing, truncated or garbled file gives an empty list.
    void load();

Q_SIGNALS:
    void songsChanged();

protected:
    // Puts the song at the top; one already listed moves up instead of appearing twice.
    void putFirst(const SongInfo &song);

private:
    void changed();
    void save() const;

    QString m_fileName;
    int m_capacity;
    QList<SongInfo> m_songs;
    QVariantList m_shown;
    QStringList m_hashes;
};
