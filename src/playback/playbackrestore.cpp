#include "playbackrestore.h"

#include "nowplaying.h"
#include "queueplayback.h"

#include "player/playbackengine.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/songfetcher.h"
#include "text/songtime.h"

#include <QFile>

#include <utility>

PlaybackRestore::PlaybackRestore(const PlayerParts &parts, QueuePlayback &queuePlayback, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_queuePlayback(queuePlayback)
{
    // A pending restore never touches the player once another song has been given to it.
    connect(&m_queuePlayback, &QueuePlayback::left, this, [this] { disconnect(m_loaded); });
}

void PlaybackRestore::restore()
{
    const float fraction = m_pending;
    if (fraction < 0)
        return;
    m_pending = -1.0f;
    PlayQueue &local = m_parts.queues.local();
    const int row = local.currentRow();
    if (!local.isRow(row)) {
        Q_EMIT restored();
        return;
    }
    const SongInfo song = local.at(row);
    // Known, the length lets the song wait without the player until it is played; the catalogue's will do.
    m_lengthMs = SongTime::toMs(song.duration);
    const SongFetcher::Ticket ticket = m_parts.fetcher.beginSong();
    m_parts.fetcher.lookUpLyric(&local, row, SongFetcher::Requester::Restore, ticket);
    m_parts.nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentIndexChanged(row);
    Q_EMIT currentSongChanged();

    m_queuePlayback.leave();
    m_parts.engine.clear();
    // Paused where it was, once the stream has loaded.
    m_loaded = connect(&m_parts.engine, &PlaybackEngine::loaded, this, [this] {
        m_parts.engine.pause();
        m_parts.progress.setPaused(true);
        disconnect(m_loaded);
        Q_EMIT restored();
    });
    m_fraction = fraction;
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        m_parts.engine.playFile(path, false, std::exchange(m_lengthMs, 0));
        if (fraction > 0 && fraction < 1)
            m_parts.engine.seekFraction(double(fraction));
        return;
    }
    // Nothing of it is fetched before the user plays it (QueuePlayback then fetches it, to play from where it is held);
    // only a song of unknown length must be loaded to show one.
    const QUrl held = song.url.isEmpty() ? QUrl(QStringLiteral("korvel-song:") + song.songhash) : QUrl(song.url);
    if (m_parts.engine.hold(held, std::exchange(m_lengthMs, 0))) {
        if (fraction > 0 && fraction < 1)
            m_parts.engine.seekFraction(double(fraction));
        return;
    }
    if (!song.url.isEmpty()) {
        stream(song);
        return;
    }
    m_parts.fetcher.lookUpSongUrl(
        &local, song.songhash, SongFetcher::Requester::Restore, ticket, [this, song](int, const QString &url) {
            SongInfo withUrl = song; // the URL is not stored in the queue
            withUrl.url = url;
            stream(withUrl);
        });
}

void PlaybackRestore::stream(const SongInfo &song)
{
    m_parts.streamer.start(
        QUrl(song.url), audioCacheFile(song), song.title,
        [this, song](AudioCacheDownload *download) { startStream(download, song); }, [](const QString &) {});
}

void PlaybackRestore::startStream(AudioCacheDownload *download, const SongInfo &song)
{
    m_parts.engine.playStream(download->stream(), QUrl(song.url), false, std::exchange(m_lengthMs, 0));
    if (m_fraction > 0 && m_fraction < 1)
        m_parts.engine.seekFraction(double(m_fraction));
}
