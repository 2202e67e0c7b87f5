// Saving the normal queue with the current song and position, and reading it back at start.
#include "playlistmanager.h"
#include "player/playbacklog.h"

#include "player/playbackengine.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "text/songtime.h"

#include <QFile>

#include <utility>

// Writes the local queue to a cache file and brings it back in two stages. loadPlaylistFromCache()
// refills m_localQueue and parks the stored position in m_restorePercent, where a negative value
// means that nothing waits. restoreLastPlayback() then takes that value once and loads the song
// paused, so loading has to come first. Between the two, and until the engine reports the stream
// as loaded, isRestoringLastPlayback() answers true.
QString PlaylistManager::getPlaylistCachePath() const
{
    return CacheFiles::path(QString::fromLatin1(CacheFiles::queueCache));
}

// Writes m_localQueue in every mode, so the room's queue never lands in this file. A failed write
// is only logged; callers are not told.
void PlaylistManager::savePlaylistToCache()
{
    Platform::ensureCacheDirectory();
    // In together mode the position belongs to the room's song; the user's own song's is not known any more.
    const double fraction = m_type == NORMAL ? double(m_percent) : 0.0;
    const QString path = getPlaylistCachePath();
    if (!m_localQueue.save(path, m_localQueue.currentRow(), fraction)) {
        qCWarning(lcPlayback) << "无法写入播放列表缓存:" << path;
        return;
    }
    qCDebug(lcPlayback) << "播放列表已缓存，共" << m_localQueue.count() << "首歌曲";
}

void PlaylistManager::loadPlaylistFromCache()
{
    PlayQueue::Stored stored;
    // A missing or garbled file leaves the queue and m_restorePercent as they were, and no signal
    // is sent.
    switch (PlayQueue::load(getPlaylistCachePath(), stored)) {
    case PlayQueue::LoadResult::Missing:
        qCDebug(lcPlayback) << "无播放列表缓存文件，跳过加载";
        return;
    case PlayQueue::LoadResult::Garbled:
        qCWarning(lcPlayback) << "播放列表缓存格式错误";
        return;
    case PlayQueue::LoadResult::Loaded:
        break;
    }
    m_localQueue.replace(stored.songs);
    // The stored order belongs to the stored songs, so it goes in after they have replaced the
    // queue.
    m_localQueue.restoreOrder(stored.shuffled, stored.heard);
    Q_EMIT playlistUpdated();

    const int index = stored.currentRow;
    // A stored row that the queue does not have ends as -1 and sets no position to restore.
    if (!m_localQueue.isRow(index)) {
        m_localQueue.setCurrentRow(-1);
        Q_EMIT currentIndexChanged(-1);
    } else {
        // Set before the signals, so a slot that asks isRestoringLastPlayback() already gets true.
        // A fraction of 0 counts as waiting too, since only negative values mean none.
        m_restorePercent = float(stored.fraction);
        m_localQueue.setCurrentRow(index);
        Q_EMIT currentIndexChanged(index);
        Q_EMIT currentSongChanged();
        qCDebug(lcPlayback) << "从缓存恢复播放: index=" << index << "percent=" << stored.fraction;
    }
    qCDebug(lcPlayback) << "从缓存加载播放列表，共" << m_localQueue.count() << "首歌曲";
}

bool PlaylistManager::isRestoringLastPlayback() const
{
    // The first half covers the time before restoreLastPlayback() runs, the second the wait for
    // the engine's loaded signal.
    return m_restorePercent >= 0 || bool(m_restoreConnection);
}

void PlaylistManager::restoreLastPlayback()
{
    const float fraction = m_restorePercent;
    if (fraction < 0)
        return;
    // Taken once: a second call finds a negative value and returns without touching playback.
    m_restorePercent = -1.0f;
    const int index = m_localQueue.currentRow();
    if (!m_localQueue.isRow(index)) {
        // Sent although there is no song to bring back, so listeners are not left waiting for the
        // end of the restore.
        Q_EMIT lastPlaybackRestored();
        return;
    }
    const SongInfo song = m_localQueue.at(index);
    // Known, the length lets the song wait without the player until it is played; the catalogue's will do.
    m_restoreLengthMs = SongTime::toMs(song.duration);
    // One ticket serves both the lyric lookup and the URL lookup further down, as they belong to
    // the same song.
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    m_fetcher.lookUpLyric(&m_localQueue, index, SongFetcher::Requester::Restore, ticket);
    extractDominantColor(song.union_cover);
    Q_EMIT currentIndexChanged(index);
    Q_EMIT currentSongChanged();

    leaveCurrentPlayback();
    m_engine->clear();
    // Paused where it was, once the stream has loaded.
    m_restoreConnection = connect(m_engine, &PlaybackEngine::loaded, this, [this] {
        m_engine->pause();
        setPausedState(true);
        disconnect(m_restoreConnection);
        Q_EMIT lastPlaybackRestored();
    });
    m_restoreFraction = fraction;
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        // The exchange hands over the length and leaves 0 behind, so it cannot be applied to a
        // later song.
        m_engine->playFile(path, false, std::exchange(m_restoreLengthMs, 0));
        // Both ends are left out: 0 is already the start, and 1 would land on the very end. A
        // fraction of 0.4 seeks; 0 and 1 do not.
        if (fraction > 0 && fraction < 1)
            m_engine->seekFraction(double(fraction));
        return;
    }
    if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Restore);
        return;
    }
    // The handler holds its own copy of the song, because the queue may change before the answer
    // arrives.
    m_fetcher.lookUpSongUrl(&m_localQueue, song.songhash, SongFetcher::Requester::Restore, ticket,
        [this, song](int, const QString &url) {
            SongInfo withUrl = song; // the URL is not stored in the queue
            withUrl.url = url;
            streamSong(withUrl, StreamStart::Restore);
        });
}
