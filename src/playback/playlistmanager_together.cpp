// Together mode: switching queues, and the few engine calls that the together playback borrows.
#include "playlistmanager.h"
#include "player/playbacklog.h"

#include "player/playbackengine.h"

#include <QJsonArray>

void PlaylistManager::changeplaylisttype(PlaylistManager::playlist_type type)
{
    if (type == m_type)
        return;
    // The user's own queue keeps its current row while the room's plays.
    if (type == TOGETHER) {
        m_type = TOGETHER;
        m_room.enter();
        Q_EMIT currentIndexChanged(-1);
    } else {
        m_type = NORMAL;
        m_room.leave();
        if (m_localQueue.currentSong()) {
            loadSongPaused(m_localQueue.currentRow());
        } else {
            // No song of the normal queue to return to: the room's song must not stay behind as if it were one.
            stopTogetherPlayer();
            m_nowPlaying.setLyric(QString(), 0);
            showDuration(0);
            setCurrentIndex(-1);
            Q_EMIT currentSongChanged();
            setPausedState(true);
        }
    }
    Q_EMIT playlistUpdated();
    Q_EMIT playlist_typeChanged();
}

void PlaylistManager::setPaused(bool paused)
{
    if (m_type == TOGETHER)
        m_room.setRoomPlaying(!paused);
    else
        applyPaused(paused);
}

void PlaylistManager::syncTogetherPlaylistFromServer(const QJsonArray &list)
{
    const int before = m_roomQueue.currentRow();
    const int index = m_room.mirrorSongList(list);
    if (m_type == TOGETHER && index != before)
        Q_EMIT currentIndexChanged(index);
}

void PlaylistManager::setTogetherSeekPercent(double percent)
{
    m_room.setSeekFraction(percent);
}

void PlaylistManager::playTogetherSongFromServer(const QString &url, const QString &title, const QString &songhash,
    const QString &singername, const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (m_type != TOGETHER)
        return;
    SongInfo song = makeSong(title, songhash, singername, union_cover, album_name, duration);
    song.url = url;
    m_room.playSong(song);
}

void PlaylistManager::stopTogetherPlayer()
{
    // Answers for a song of the normal queue asked for before are late from now on.
    m_fetcher.beginSong();
    leaveCurrentPlayback();
    m_engine->clear();
    m_togetherFraction = 0;
}

// The engine applies a seek to the source it was given with and drops it with the next source, so the room's
// position never reaches another song.
void PlaylistManager::openTogetherSource(const QUrl &source, double seekFraction)
{
    if (source.isLocalFile()) {
        m_engine->playFile(source.toLocalFile(), false);
        if (seekFraction > 0)
            m_engine->seekFraction(seekFraction);
        return;
    }
    m_togetherFraction = seekFraction;
    SongInfo song;
    song.url = source.toString();
    if (!streamSong(song, StreamStart::Together))
        m_room.playerFailed();
}

void PlaylistManager::startTogetherStream(AudioCacheDownload *download, const SongInfo &song)
{
    const bool playing = m_engine->playStream(download->stream(), QUrl(song.url), m_togetherWantsPlay);
    if (m_togetherFraction > 0)
        m_engine->seekFraction(std::exchange(m_togetherFraction, 0.0));
    setPausedState(!(m_togetherWantsPlay && playing));
}

void PlaylistManager::setTogetherPlaying(bool playing)
{
    m_togetherWantsPlay = playing;
    if (m_engine->hasSource()) {
        applyPaused(!playing);
        // A song opened paused (a paused room, a start still to come) shows paused, whatever played before it.
        if (!playing && !m_isPaused)
            setPausedState(true);
    } else if (!playing) {
        setPausedState(true);
    }
}

void PlaylistManager::showTogetherSong(int index, const QString &cover)
{
    m_roomQueue.setCurrentRow(index);
    extractDominantColor(cover);
    Q_EMIT currentIndexChanged(index);
    Q_EMIT currentSongChanged();
    Q_EMIT isPausedChanged();
}

void PlaylistManager::togetherQueueChanged()
{
    Q_EMIT togetherplaylistUpdated();
}

void PlaylistManager::fetchTogetherSongUrl(const QString &songhash, Completion completion)
{
    fetchSongUrl(songhash, std::move(completion));
}

void PlaylistManager::fetchTogetherLyric(const QString &songhash, Completion completion)
{
    fetchLyricData(songhash, std::move(completion));
}

void PlaylistManager::showTogetherLyric(const QString &lyric)
{
    m_nowPlaying.setLyric(lyric, m_engine->position());
}
