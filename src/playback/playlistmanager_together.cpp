// Together mode: switching queues, and the few engine calls that the together playback borrows.
#include "playlistmanager.h"
#include "playbacklog.h"

#include <QJsonArray>

void PlaylistManager::changeplaylisttype(PlaylistManager::playlist_type type)
{
    if (type == m_type)
        return;
    if (type == TOGETHER) {
        m_savedNormalIndex = m_currentIndex;
        m_type = TOGETHER;
        m_activePlaylist = &m_togetherPlaylist;
        m_together.enter();
        m_currentIndex = -1;
        Q_EMIT currentIndexChanged(-1);
    } else {
        m_type = NORMAL;
        m_activePlaylist = &m_playlist;
        m_together.leave();
        disconnect(m_togetherSeekConnection);
        if (m_savedNormalIndex >= 0 && m_savedNormalIndex < m_playlist.size()) {
            m_currentIndex = m_savedNormalIndex;
            loadSongPaused(m_savedNormalIndex);
        } else {
            // No song of the normal queue to return to: the room's song must not stay behind as if it were one.
            stopTogetherPlayer();
            m_currentIndex = -1;
            Q_EMIT currentIndexChanged(-1);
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
        m_together.setRoomPlaying(!paused);
    else
        applyPaused(paused);
}

void PlaylistManager::syncTogetherPlaylistFromServer(const QJsonArray &list)
{
    const int index = m_together.sync(list, m_type == TOGETHER ? m_currentIndex : -1);
    if (m_type == TOGETHER && index != m_currentIndex) {
        m_currentIndex = index;
        Q_EMIT currentIndexChanged(index);
    }
}

void PlaylistManager::setTogetherSeekPercent(double percent)
{
    m_together.setSeekFraction(percent);
}

void PlaylistManager::playTogetherSongFromServer(const QString &url, const QString &title, const QString &songhash,
    const QString &singername, const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (m_type != TOGETHER)
        return;
    SongInfo song = makeSong(title, songhash, singername, union_cover, album_name, duration);
    song.url = url;
    m_together.play(song);
}

void PlaylistManager::stopTogetherPlayer()
{
    // Answers for a song of the normal queue asked for before are late from now on.
    m_fetcher.beginSong();
    disconnect(m_togetherSeekConnection);
    leaveCurrentPlayback();
    m_player->stop();
    setPlayerSource(QUrl());
}

void PlaylistManager::openTogetherSource(const QUrl &source, double seekFraction)
{
    disconnect(m_togetherSeekConnection);
    setPlayerSource(source);
    if (seekFraction > 0)
        applyTogetherSeek(source, seekFraction);
}

// The fraction belongs to this source only: the backend reports a status of the old one while it switches (stop()
// reports LoadedMedia at once), and the player's pause reports BufferedMedia again, so the connection checks the
// source and is dropped after the first seek or with the next source.
void PlaylistManager::applyTogetherSeek(const QUrl &source, double fraction)
{
    auto seekWhenReady = [this, source, fraction](QMediaPlayer::MediaStatus status) {
        if (m_player->source() != source)
            return false;
        if ((status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia) || m_player->duration() <= 0)
            return false;
        m_player->setPosition(qint64(double(m_player->duration()) * fraction));
        return true;
    };
    if (seekWhenReady(m_player->mediaStatus()))
        return;
    m_togetherSeekConnection = connect(
        m_player, &QMediaPlayer::mediaStatusChanged, this, [this, seekWhenReady](QMediaPlayer::MediaStatus status) {
            if (seekWhenReady(status))
                disconnect(m_togetherSeekConnection);
        });
}

void PlaylistManager::setTogetherPlaying(bool playing)
{
    if (playing && m_player->source().isEmpty())
        return;
    applyPaused(!playing);
}

void PlaylistManager::showTogetherSong(int index, const QString &cover)
{
    m_currentIndex = index;
    extractDominantColor(cover);
    Q_EMIT currentIndexChanged(index);
    Q_EMIT currentSongChanged();
    Q_EMIT isPausedChanged();
}

void PlaylistManager::togetherQueueChanged()
{
    Q_EMIT togetherplaylistUpdated();
}

void PlaylistManager::reportTogetherSongFailed()
{
    Q_EMIT togetherSongFailed();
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
    m_lyricTracker.setLyric(lyric, m_player->position());
}
