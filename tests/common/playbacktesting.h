// Small helpers the playback tests share: the manager's player, queue entries and their cached audio.
#pragma once

#include "player/playbackengine.h"
#include "playback/playlistmanager.h"
#include "testaudio.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace PlaybackTesting {

inline PlaybackEngine *playerOf(PlaylistManager &manager)
{
    return manager.engine();
}

inline bool isPlaying(PlaylistManager &manager)
{
    return playerOf(manager)->isPlaying();
}

inline bool isLoadedAndPaused(PlaybackEngine *engine)
{
    return !engine->isPlaying() && engine->duration() > 0;
}

// An error mpv reports about what it plays now.
inline void raiseError(PlaybackEngine *engine, PlaybackEngine::Error error, const QString &text)
{
    engine->handlePlayerError(engine->sourceId(), error, text);
}

// A queue record titled "歌曲<hash>" by "歌手", 3 s long as the catalogue gives it.
inline SongInfo songRecord(const QString &hash)
{
    return makeSongInfo(QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手"), QString(), QStringLiteral("专辑"),
        QStringLiteral("00:03"));
}

// Appends a song titled "歌曲<hash>" by "歌手".
inline void queueSong(PlaylistManager &manager, const QString &hash)
{
    manager.addSong(QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手"), QString(), QStringLiteral("专辑"),
        QStringLiteral("00:03"));
}

inline QString cachePathAt(PlaylistManager &manager, int index)
{
    return PlaylistManager::audioCachePath(manager.playlist().at(index));
}

// Gives the song a cached copy of a generated song, as an earlier play would have left it.
inline bool writeCachedCopy(const SongInfo &song, int durationMs)
{
    QFile file(PlaylistManager::audioCachePath(song));
    return file.open(QIODevice::WriteOnly) && file.write(TestAudio::melodyWav(durationMs)) > 0;
}

// Gives queue entry index a cached copy of a generated song.
inline bool writeCachedSong(PlaylistManager &manager, int index, int durationMs)
{
    return writeCachedCopy(manager.playlist().at(index), durationMs);
}

// Appends a song per hash, as queueSong does, each with a cached copy of a generated song durationMs long.
inline bool queueCachedSongs(PlaylistManager &manager, const QStringList &songHashes, int durationMs)
{
    for (const QString &hash : songHashes) {
        queueSong(manager, hash);
        if (!writeCachedSong(manager, manager.playlistcount() - 1, durationMs))
            return false;
    }
    return true;
}

inline QStringList hashes(const QList<SongInfo> &songs)
{
    QStringList result;
    for (const SongInfo &song : songs)
        result << song.songhash;
    return result;
}

// Bytes that are neither JSON nor an image.
inline QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

} // namespace PlaybackTesting
