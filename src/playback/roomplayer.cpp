#include "roomplayer.h"

#include "nowplaying.h"
#include "queueplayback.h"

#include "player/playbackengine.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/songfetcher.h"

#include <utility>

RoomPlayer::RoomPlayer(const PlayerParts &parts, QueuePlayback &queuePlayback, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_queuePlayback(queuePlayback)
    , m_roomPlayback(*this, parts.engine, parts.queues.room())
{
    connect(&m_queuePlayback, &QueuePlayback::roomSongFailed, this, &RoomPlayer::playerFailed);
}

bool RoomPlayer::isActive() const
{
    return m_parts.queues.roomPlays();
}

bool RoomPlayer::setActive(bool active)
{
    if (active == isActive())
        return false;
    m_parts.queues.setRoomPlays(active);
    if (active) {
        m_roomPlayback.enter();
        Q_EMIT currentIndexChanged(-1);
        return true;
    }
    m_roomPlayback.leave();
    // The user's own queue kept its current row while the room's played.
    PlayQueue &local = m_parts.queues.local();
    if (local.currentSong()) {
        m_queuePlayback.loadRowPaused(local.currentRow());
    } else {
        // No song of the user's queue to return to: the room's song must not stay behind as if it were one.
        stopTogetherPlayer();
        m_parts.nowPlaying.setLyric(QString(), 0);
        m_parts.progress.setLength(0);
        local.setCurrentRow(-1);
        Q_EMIT currentIndexChanged(-1);
        Q_EMIT currentSongChanged();
        m_parts.progress.setPaused(true);
    }
    return true;
}

void RoomPlayer::sync(const QJsonArray &list)
{
    const int before = m_parts.queues.room().currentRow();
    const int row = m_roomPlayback.mirrorSongList(list);
    if (isActive() && row != before)
        Q_EMIT currentIndexChanged(row);
}

void RoomPlayer::play(const SongInfo &song)
{
    if (isActive())
        m_roomPlayback.playSong(song);
}

void RoomPlayer::stopTogetherPlayer()
{
    // Answers for a song of the user's queue asked for before are late from now on.
    m_parts.fetcher.beginSong();
    m_queuePlayback.leave();
    m_parts.engine.clear();
    m_fraction = 0;
}

// The engine applies a seek to the source it was given with and drops it with the next source, so the room's
// position never reaches another song.
void RoomPlayer::openTogetherSource(const QUrl &source, double seekFraction)
{
    if (source.isLocalFile()) {
        m_parts.engine.playFile(source.toLocalFile(), false);
        if (seekFraction > 0)
            m_parts.engine.seekFraction(seekFraction);
        return;
    }
    m_fraction = seekFraction;
    // A room's song is held in memory only: no cache file is written for it.
    const bool started = m_parts.streamer.start(
        source, QString(), QString(), [this, source](AudioCacheDownload *download) { startStream(download, source); },
        [this](const QString &) { playerFailed(); });
    if (!started)
        playerFailed();
}

void RoomPlayer::startStream(AudioCacheDownload *download, const QUrl &source)
{
    const bool playing = m_parts.engine.playStream(download->stream(), source, m_wantsPlay);
    if (m_fraction > 0)
        m_parts.engine.seekFraction(std::exchange(m_fraction, 0.0));
    m_parts.progress.setPaused(!(m_wantsPlay && playing));
}

void RoomPlayer::setTogetherPlaying(bool playing)
{
    m_wantsPlay = playing;
    if (m_parts.engine.hasSource()) {
        m_queuePlayback.setPaused(!playing);
        // A song opened paused (a paused room, a start still to come) shows paused, whatever played before it.
        if (!playing && !m_parts.progress.isPaused())
            m_parts.progress.setPaused(true);
    } else if (!playing) {
        m_parts.progress.setPaused(true);
    }
}

void RoomPlayer::showTogetherSong(int index, const QString &cover)
{
    m_parts.queues.room().setCurrentRow(index);
    m_parts.nowPlaying.takeAccentFrom(cover);
    Q_EMIT currentIndexChanged(index);
    Q_EMIT currentSongChanged();
    // The play button follows the room's song from its start.
    m_parts.progress.setPaused(m_parts.progress.isPaused());
}

void RoomPlayer::togetherQueueChanged()
{
    Q_EMIT roomQueueChanged();
}

void RoomPlayer::fetchTogetherSongUrl(const QString &songhash, Completion completion)
{
    m_parts.fetcher.fetchSongUrl(songhash, std::move(completion));
}

void RoomPlayer::fetchTogetherLyric(const QString &songhash, Completion completion)
{
    m_parts.fetcher.fetchLyricData(songhash, std::move(completion));
}

void RoomPlayer::showTogetherLyric(const QString &lyric)
{
    m_parts.nowPlaying.setLyric(lyric, m_parts.engine.position());
}
