// The queue operations: adding, inserting, removing, clearing and choosing the next and previous song.
#include "playlistmanager.h"
#include "player/playbacklog.h"
#include "queue/songjson.h"

#include <QVariantMap>

// Edits the song queues and picks what plays next. Adding, single removal, clearing and stepping
// work on activeQueue(), while addSongNext(), moveSong() and removeSongs() change the user's
// m_localQueue whatever the mode. A change to the local queue is saved first and announced
// afterwards, so slots run when the cache has already been written. Starting a song is left to
// playSongbyindex() and playSongbyhasg().
SongInfo PlaylistManager::makeSong(const QString &title, const QString &songhash, const QString &singername,
                                   const QString &union_cover, const QString &album_name, const QString &duration)
{
    return makeSongInfo(title, songhash, singername, union_cover, album_name, duration);
}

void PlaylistManager::logActiveQueue() const
{
    qCDebug(lcPlaybackQueue) << "当前歌曲列表:";
    const QList<SongInfo> &songs = activeQueue().songs();
    for (int i = 0; i < songs.size(); ++i)
        qCDebug(lcPlaybackQueue) << i + 1 << songs.at(i).title;
}

void PlaylistManager::addSong(const QString &title, const QString &songhash, const QString &singername,
                              const QString &union_cover, const QString &album_name, const QString &duration)
{
    // When the queue does not take the song, nothing is saved and no signal goes out.
    if (!activeQueue().append(makeSong(title, songhash, singername, union_cover, album_name, duration)))
        return;
    logActiveQueue();
    if (m_type == NORMAL) {
        savePlaylistToCache();
        Q_EMIT playlistUpdated();
    } else {
        Q_EMIT togetherplaylistUpdated();
    }
}

void PlaylistManager::addSongNext(const QString &title, const QString &songhash, const QString &singername,
                                  const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (!m_localQueue.insertNext(makeSong(title, songhash, singername, union_cover, album_name, duration)))
        return;
    savePlaylistToCache();
    Q_EMIT playlistUpdated();
}

void PlaylistManager::removeSong(int index)
{
    PlayQueue &queue = activeQueue();
    if (!queue.isRow(index))
        return;
    // The song that plays stays current: the index follows it when an earlier entry goes.
    const bool currentChanged = index <= queue.currentRow();
    // The comparison with the current row is made before this call, because the removal can shift
    // that row. With row 4 current, removing row 2 announces the index again; removing row 6 does
    // not.
    queue.removeRow(index);
    // A removal from the room's queue leaves the user's cache file alone.
    if (m_type == NORMAL)
        savePlaylistToCache();
    Q_EMIT playlistUpdated();
    if (currentChanged)
        Q_EMIT currentIndexChanged(queue.currentRow());
}

void PlaylistManager::moveSong(int from, int to)
{
    // Remembered before the move, so that the index is announced only if the current song ended up
    // on another row. In together mode the move is still saved, but the index signal is held back.
    const int current = m_localQueue.currentRow();
    if (!m_localQueue.moveRow(from, to))
        return;
    savePlaylistToCache();
    Q_EMIT playlistUpdated();
    if (m_localQueue.currentRow() != current && m_type == NORMAL)
        Q_EMIT currentIndexChanged(m_localQueue.currentRow());
}

// Removes several rows at once and, in normal mode, decides what happens to playback. If the
// current song survives, only its shifted index is announced; if it goes, the song that follows
// takes over in the state the player was in.
void PlaylistManager::removeSongs(const QList<int> &rows)
{
    const int current = m_localQueue.currentRow();
    // Read before anything changes the player. A song whose start is still pending counts as
    // playing, so its successor starts instead of being loaded paused.
    const bool wasPlaying = !m_isPaused || m_startPending;
    const PlayQueue::Removal removal = m_localQueue.removeRows(rows);
    if (removal.removed == 0)
        return;
    savePlaylistToCache();
    Q_EMIT playlistUpdated();
    // In together mode the room's song plays: the user's queue only keeps its current row for later.
    if (m_type != NORMAL)
        return;
    if (!removal.currentRemoved) {
        if (m_localQueue.currentRow() != current)
            Q_EMIT currentIndexChanged(m_localQueue.currentRow());
        return;
    }
    // A negative row means no song is left to take over, so playback stops and the current index
    // becomes -1.
    if (removal.following < 0) {
        stopPlayback();
        setCurrentIndex(-1);
        Q_EMIT currentSongChanged();
    } else if (wasPlaying) {
        playSongbyindex(removal.following);
    } else {
        loadSongPaused(removal.following);
    }
    // The save further up ran before the successor was chosen; this one records the new current
    // row.
    savePlaylistToCache();
}

void PlaylistManager::clearPlaylist()
{
    // In normal mode the emptied queue is saved as well, so the old songs do not come back at the
    // next start.
    activeQueue().clear();
    if (m_type == NORMAL)
        savePlaylistToCache();
    Q_EMIT playlistUpdated();
    Q_EMIT currentIndexChanged(-1);
}

void PlaylistManager::addandplay(const QString &title, const QString &url, const QString &singername,
                                 const QString &union_cover, const QString &album_name, const QString &duration)
{
    // `url` carries the song hash, as the pages call it.
    addSong(title, url, singername, union_cover, album_name, duration);
    // addSong() reports no result, so this runs even if the song was not appended. Going by hash
    // means that no row number is needed.
    playSongbyhasg(url);
}

void PlaylistManager::playNext()
{
    const int next = activeQueue().nextRow();
    // Only a queue with songs in it gives the notice. For an empty one the result of nextRow()
    // goes on to playSongbyindex() as it is.
    if (next < 0 && !activeQueue().isEmpty()) {
        // 顺序播放 on the last song: nothing comes after it.
        Q_EMIT playbackNotice(tr("已是最后一首（顺序播放）"));
        return;
    }
    playSongbyindex(next);
}

void PlaylistManager::playPrevious()
{
    playSongbyindex(activeQueue().previousRow());
}

QList<SongInfo> PlaylistManager::convertToSongInfoList(const QList<QVariant> &list)
{
    QList<SongInfo> songs;
    songs.reserve(list.size());
    // Each element gives one song, so rows match the incoming list. An element that is not a map
    // is read as an empty map and still takes its place.
    for (const QVariant &element : list)
        songs.append(songFromCatalogueMap(element.toMap()));
    return songs;
}
