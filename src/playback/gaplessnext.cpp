#include "gaplessnext.h"

#include "player/audiocachelimit.h"
#include "player/playbackengine.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/songfetcher.h"

#include <QFile>
#include <QFileInfo>

GaplessNext::GaplessNext(const PlayerParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
    connect(&m_parts.engine, &PlaybackEngine::advanced, this, &GaplessNext::advanced);
}

void GaplessNext::positionChanged(qint64 positionMs, qint64 durationMs)
{
    if (m_row < 0 && !m_parts.queues.roomPlays() && durationMs - positionMs <= prefetchAheadMs
        && m_parts.engine.isPlaying())
        prepare();
}

// As a download ahead brings more, or its URL is found: what the next song needs now.
void GaplessNext::prepareInTime()
{
    if (m_parts.engine.duration() > 0)
        positionChanged(m_parts.engine.position(), m_parts.engine.duration());
}

bool GaplessNext::follows() const
{
    return m_row >= 0 && !m_parts.engine.nextSource().isEmpty();
}

void GaplessNext::setHeld(bool held)
{
    m_held = held;
    if (held)
        forget();
}

void GaplessNext::forget()
{
    if (m_row >= 0)
        drop();
}

void GaplessNext::drop()
{
    m_parts.engine.clearNext();
    m_row = -1;
}

// Only a next song whose audio is at hand is handed over.
void GaplessNext::prepare()
{
    PlayQueue &queue = m_parts.queues.active();
    if (m_held || m_parts.queues.roomPlays() || !m_parts.engine.hasSource() || queue.isEmpty()
        || queue.currentRow() < 0 || !m_parts.streamer.failure().isEmpty()) {
        drop();
        return;
    }
    const int next = queue.nextRow(PlayOrder::Reason::SongEnded);
    if (next < 0) {
        drop();
        return;
    }
    const QString path = audioCacheFile(queue.at(next));
    if (!QFile::exists(path)) {
        m_parts.engine.clearNext();
        prefetch(next);
        return;
    }
    if (m_parts.engine.duration() - m_parts.engine.position() > aheadMs)
        return;
    m_parts.engine.setNextFile(path);
    m_row = next;
}

void GaplessNext::prefetch(int row)
{
    PlayQueue &queue = m_parts.queues.active();
    const SongInfo song = queue.at(row);
    if (m_failedSongs.contains(song.songhash))
        return;
    if (song.url.isEmpty()) {
        if (m_urlAskedFor == song.songhash)
            return;
        m_urlAskedFor = song.songhash;
        PlayQueue *asked = &queue;
        m_parts.fetcher.lookUpSongUrl(asked, song.songhash, SongFetcher::Requester::Prefetch,
            m_parts.fetcher.currentTicket(), [this, asked](int, const QString &) {
                if (asked == &m_parts.queues.active())
                    prepareInTime();
            });
        return;
    }
    const QUrl url(song.url);
    if (url == m_parts.engine.source())
        return; // the song plays on into itself: its own download becomes its cached copy
    AudioCacheDownload *download = m_parts.streamer.prefetched(url);
    if (!download) {
        // The current song's own bytes to its end come first; a hole behind the play point (a seek past what had
        // arrived) waits, and is filled once the next song's download is done. With its audio its lyric, so that the
        // lyric shows from the song's first moment.
        if (m_parts.engine.restHasArrived() && cacheHasRoomAfter(song.songhash)
            && m_parts.streamer.prefetch(url, audioCacheFile(song), [this] { prepareInTime(); }))
            m_parts.fetcher.lookUpLyricAhead(&queue, row);
        return;
    }
    if (!SongStreamer::isPlayable(download) || m_parts.engine.duration() - m_parts.engine.position() > aheadMs)
        return;
    m_parts.engine.setNextStream(download->stream(), url);
    m_row = row;
}

// A song not yet heard is fetched ahead only into the cache's free room: it must not push out songs that were heard.
// The song playing stands for its size.
bool GaplessNext::cacheHasRoomAfter(const QString &songhash)
{
    if (m_noRoomFor == songhash)
        return false;
    const std::shared_ptr<AudioStream> current = m_parts.engine.stream();
    const qint64 likelySize = current ? current->totalSize() : QFileInfo(m_parts.engine.source().toLocalFile()).size();
    if (AudioCacheLimit::limitBytes() - AudioCacheLimit::cachedBytes() >= likelySize)
        return true;
    m_noRoomFor = songhash;
    return false;
}

void GaplessNext::advanced()
{
    const PlayQueue &queue = m_parts.queues.active();
    const int row = m_row;
    const bool rowPlays = queue.isRow(row)
        && (m_parts.engine.source() == QUrl::fromLocalFile(audioCacheFile(queue.at(row)))
            || (m_parts.engine.stream() && m_parts.engine.source() == QUrl(queue.at(row).url)));
    if (!rowPlays) {
        m_row = -1;
        Q_EMIT lost();
        return;
    }
    Q_EMIT tookOver(row);
}
