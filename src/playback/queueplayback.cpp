#include "queueplayback.h"

#include "nowplaying.h"

#include "library/listentally.h"
#include "player/audiocache.h"
#include "player/playbacklog.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "text/songtime.h"

#include <QFile>
#include <QMetaEnum>
#include <QTimer>

#include <utility>

namespace {

constexpr int nextSongDelayMs = 200;
constexpr int retryDelayMs = 50;
constexpr int maxRetries = 5;

bool isRecoverableError(const QString &errorString)
{
    return errorString.contains(QLatin1String("Demuxing failed"))
        || errorString.contains(QLatin1String("AV_NOPTS_VALUE"));
}

} // namespace

QueuePlayback::QueuePlayback(const PlayerParts &parts, ListenTally &tally, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_tally(tally)
    , m_next(parts)
{
    connect(&m_parts.engine, &PlaybackEngine::loaded, this,
        [this] { m_parts.progress.setLength(m_parts.engine.duration()); });
    // The backend may learn the length just after it reports the song loaded.
    connect(&m_parts.engine, &PlaybackEngine::durationChanged, this, [this](qint64 duration) {
        if (duration > 0)
            m_parts.progress.setLength(duration);
    });
    connect(&m_parts.engine, &PlaybackEngine::ended, this, &QueuePlayback::handleEndOfMedia);
    connect(&m_parts.engine, &PlaybackEngine::positionChanged, this, &QueuePlayback::updateProgress);
    connect(&m_parts.engine, &PlaybackEngine::failed, this, &QueuePlayback::handlePlayerError);
    connect(&m_parts.engine, &PlaybackEngine::outputStarted, this, [this] { m_parts.progress.setPaused(false); });
    // No output is not the song's fault: it stays, paused, and plays once an output is there.
    connect(&m_parts.engine, &PlaybackEngine::outputUnavailable, this, [this] {
        m_parts.progress.setPaused(true);
        Q_EMIT playbackNotice(tr("没有可用的音频输出设备，已暂停播放"));
    });
    connect(&m_next, &GaplessNext::tookOver, this, &QueuePlayback::takeOver);
    // The queue changed under the prepared song: the song of the play order starts as after any end.
    connect(&m_next, &GaplessNext::lost, this, [this] {
        m_parts.engine.clear();
        m_parts.progress.setPaused(true);
        scheduleNextSong();
    });
    connect(&m_parts.engine, &PlaybackEngine::durationChanged, this,
        [this](qint64 duration) { m_decoderDuration = qMax(m_decoderDuration, duration); });
    connect(&m_parts.engine, &PlaybackEngine::bufferingChanged, this, &QueuePlayback::bufferingChanged);
}

PlayQueue &QueuePlayback::queue()
{
    return m_parts.queues.active();
}

const SongInfo *QueuePlayback::currentSong() const
{
    return m_parts.queues.currentSong();
}

void QueuePlayback::setCurrentRow(int row)
{
    queue().setCurrentRow(row);
    Q_EMIT currentIndexChanged(row);
}

bool QueuePlayback::isBuffering() const
{
    return m_startPending || m_parts.engine.isBuffering();
}

void QueuePlayback::leave()
{
    setStartPending(false);
    m_parts.streamer.leave();
    m_streamStartPosition = -1;
    m_lastPosition = 0;
    m_decoderDuration = 0;
    m_next.reset();
    Q_EMIT left();
}

void QueuePlayback::stop()
{
    leave();
    m_parts.engine.clear();
    m_parts.progress.rewind();
    m_parts.progress.setLength(0);
    m_parts.progress.setPaused(true);
}

void QueuePlayback::replaceRemovedSong(int following, bool wasPlaying)
{
    if (following < 0) {
        stop();
        Q_EMIT currentIndexChanged(-1);
        Q_EMIT currentSongChanged();
    } else if (wasPlaying) {
        playRow(following);
    } else {
        loadRowPaused(following);
    }
}

void QueuePlayback::setStartPending(bool pending)
{
    if (pending == m_startPending)
        return;
    m_startPending = pending;
    Q_EMIT bufferingChanged();
}

void QueuePlayback::showStartingSong(const SongInfo &song)
{
    setStartPending(true);
    m_parts.nowPlaying.takeAccentFrom(song.union_cover);
    // The bar must not go on showing the song before's progress and length while this one's start arrives.
    m_parts.progress.rewind();
    m_parts.progress.setLength(SongTime::toMs(song.duration));
    Q_EMIT currentSongChanged();
    m_parts.progress.setPaused(false);
}

void QueuePlayback::announcePlaying(const SongInfo &song, bool playing)
{
    m_parts.nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_parts.progress.setPaused(!playing);
    qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
    Q_EMIT startedPlaying(song);
}

void QueuePlayback::playFromCacheFile(const QString &path, const SongInfo &song, qint64 startMs)
{
    qCDebug(lcPlayback) << "缓存文件已存在，直接播放:" << path;
    leave();
    const bool playing = m_parts.engine.playFile(path, true);
    if (startMs > 0)
        m_parts.engine.seek(startMs);
    announcePlaying(song, playing);
}

bool QueuePlayback::playCachedCopy(const SongInfo &song, int row, qint64 startMs)
{
    AudioCache::ensureDirectory();
    const QString path = audioCacheFile(song);
    if (!QFile::exists(path))
        return false;
    setCurrentRow(row);
    playFromCacheFile(path, song, startMs);
    return true;
}

void QueuePlayback::playRow(int row)
{
    if (!queue().isRow(row)) {
        qCDebug(lcPlayback) << "索引出错！";
        return;
    }
    playSongAt(row);
}

void QueuePlayback::playSong(const QString &songhash)
{
    const int row = queue().rowOf(songhash);
    if (row >= 0)
        playSongAt(row);
}

// The song's lyric is looked for only once it has become the current song: one whose URL cannot be had does not
// start, and its lyric must not replace that of the song that goes on playing.
void QueuePlayback::playSongAt(int row, qint64 startMs)
{
    const SongFetcher::Ticket ticket = m_parts.fetcher.beginSong();
    const SongInfo song = queue().at(row);
    if (playCachedCopy(song, row, startMs)) {
        m_parts.fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
    } else if (!song.url.isEmpty()) {
        qCDebug(lcPlayback) << "已有url，直接播放";
        startSongWithUrl(row, ticket, startMs);
    } else {
        // The song that plays on meanwhile must not run on into its next one either.
        m_urlAwaited = ticket;
        m_next.forget();
        PlayQueue *asked = &queue();
        m_parts.fetcher.lookUpSongUrl(
            asked, song.songhash, SongFetcher::Requester::Play, ticket,
            [this, asked, ticket, startMs](int found, const QString &) {
                if (asked == &queue())
                    startSongWithUrl(found, ticket, startMs);
            },
            [this, ticket] {
                // The chosen song cannot start: the one playing goes on as before.
                if (m_urlAwaited == ticket)
                    m_urlAwaited = 0;
            });
    }
}

void QueuePlayback::playHeldSong()
{
    const int row = queue().currentRow();
    if (queue().isRow(row))
        playSongAt(row, m_parts.engine.position());
}

bool QueuePlayback::choiceAwaitsItsUrl() const
{
    return m_urlAwaited != 0 && m_parts.fetcher.isCurrent(m_urlAwaited);
}

void QueuePlayback::startSongWithUrl(int row, SongFetcher::Ticket ticket, qint64 startMs)
{
    m_urlAwaited = 0;
    setCurrentRow(row);
    startPlayback(queue().at(row), startMs);
    m_parts.fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
}

void QueuePlayback::startPlayback(const SongInfo &song, qint64 startMs)
{
    leave();
    m_parts.engine.clear();
    AudioCache::ensureDirectory();
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        playFromCacheFile(path, song, startMs);
        return;
    }
    if (!streamSong(song, StreamStart::Play))
        return;
    showStartingSong(song);
    if (startMs > 0) {
        // The bar stays where the song was held while its first part arrives.
        m_streamStartPosition = startMs;
        m_parts.progress.setPosition(startMs, SongTime::toMs(song.duration));
    }
}

// Every network song reaches the player as a stream fed by our own download, never as an http source.
bool QueuePlayback::streamSong(const SongInfo &song, StreamStart start)
{
    return m_parts.streamer.start(
        QUrl(song.url), audioCacheFile(song), song.title,
        [this, song, start](AudioCacheDownload *download) { startFromStream(download, song, start); },
        [this, song, start](const QString &reason) {
            if (start == StreamStart::Play)
                failStartedSong(song, reason);
        });
}

void QueuePlayback::startFromStream(AudioCacheDownload *download, const SongInfo &song, StreamStart start)
{
    const bool play = start == StreamStart::Play;
    const bool playing = m_parts.engine.playStream(download->stream(), QUrl(song.url), play);
    if (!play)
        return;
    if (m_streamStartPosition >= 0)
        m_parts.engine.seek(std::exchange(m_streamStartPosition, -1));
    if (m_startPending) {
        // Already shown when it was chosen.
        setStartPending(false);
        m_parts.progress.setPaused(!playing);
        qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
        Q_EMIT startedPlaying(song);
    } else {
        announcePlaying(song, playing);
    }
    qCDebug(lcPlayback) << "开始播放边下边播:" << download->filePath();
}

// The song the user started cannot play: it shows as the current song, paused, with the reason, and the next song
// starts as after a player error.
void QueuePlayback::failStartedSong(const SongInfo &song, const QString &reason)
{
    setStartPending(false);
    m_parts.nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_parts.progress.setPaused(true);
    Q_EMIT playbackNotice(tr("《%1》无法播放：音频下载失败（%2）").arg(song.title, reason));
    qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
    skipFailedSong();
}

void QueuePlayback::skipFailedSong()
{
    if (const SongInfo *song = currentSong())
        m_next.songFailed(song->songhash);
    ++m_failedInARow;
    if (m_failedInARow >= queue().count()) {
        m_failedInARow = 0;
        m_parts.engine.clear();
        m_parts.progress.setPaused(true);
        qCWarning(lcPlayback) << "播放队列中的歌曲都无法播放，已停止";
        Q_EMIT playbackNotice(tr("播放队列中的歌曲都无法播放，已停止播放"));
        return;
    }
    // Moves on in every mode (单曲循环 too); after the last song of 顺序播放 it stops there.
    playRow(queue().nextRow());
}

void QueuePlayback::handleEndOfMedia()
{
    if (endedBecauseTheDownloadFailed())
        return;
    const SongInfo *song = currentSong();
    // The catalogue's length, or the decoder's (a WAV header declares its data's length).
    m_parts.streamer.keepOrDropUnconfirmed(
        qMax(song ? SongTime::toMs(song->duration) : 0, m_decoderDuration), m_lastPosition);
    m_tally.reachedEnd();
    if (m_stopsAtSongEnd && !m_parts.queues.roomPlays()) {
        holdAtSongEnd();
        return;
    }
    // The next song already follows without a gap: it takes over once its sound starts.
    if (m_next.follows())
        return;
    m_parts.progress.setPaused(true);
    // The user has chosen another song, whose play URL is on its way: that song comes next, not the play order's.
    if (m_parts.queues.roomPlays() || choiceAwaitsItsUrl())
        return;
    if (queue().nextRow(PlayOrder::Reason::SongEnded) >= 0)
        scheduleNextSong();
    else
        stayAtTheEnd();
}

// After the last song of 顺序播放 it stays paused at its end, and play starts it again: the player must not go on
// wanting to play what has ended, or the first press of the play button would only pause it.
void QueuePlayback::stayAtTheEnd()
{
    m_parts.engine.pause();
}

void QueuePlayback::setStopsAtSongEnd(bool stops)
{
    m_stopsAtSongEnd = stops;
    m_next.setHeld(stops);
}

void QueuePlayback::holdAtSongEnd()
{
    m_parts.progress.setPaused(true);
    const int next = queue().nextRow(PlayOrder::Reason::SongEnded);
    if (next >= 0) {
        loadRowPaused(next);
        m_parts.progress.rewind();
    } else {
        stayAtTheEnd();
    }
    Q_EMIT heldAtSongEnd();
}

// A stream ends where its download broke off: that is heard up to there, and then the song is a failure the user sees.
bool QueuePlayback::endedBecauseTheDownloadFailed()
{
    const QString reason = m_parts.streamer.breakOff();
    if (reason.isEmpty())
        return false;
    m_parts.engine.clearNext();
    const SongInfo *song = currentSong();
    const QString title = song ? song->title : QString();
    leave();
    m_parts.progress.setPaused(true);
    if (m_parts.queues.roomPlays()) {
        Q_EMIT roomSongFailed();
        return true;
    }
    Q_EMIT playbackNotice(tr("《%1》无法播放完：音频下载失败（%2）").arg(title, reason));
    qCWarning(lcPlayback) << "下载失败，跳过当前歌曲:" << reason;
    skipFailedSong();
    return true;
}

// The prepared song's sound has started: it is the current song, with its title, lyric and colour, from now.
void QueuePlayback::takeOver(int row)
{
    const SongFetcher::Ticket ticket = m_parts.fetcher.beginSong();
    leave();
    // A song that followed while still downloading: its download is the current one now (its end, failures, cache).
    if (m_parts.engine.stream())
        m_parts.streamer.takeOverPrefetched(m_parts.engine.source());
    setCurrentRow(row);
    m_parts.fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
    announcePlaying(queue().at(row), true);
}

// A song the user chooses meanwhile is the one that plays.
void QueuePlayback::scheduleNextSong()
{
    const SongFetcher::Ticket ticket = m_parts.fetcher.currentTicket();
    QTimer::singleShot(nextSongDelayMs, this, [this, ticket] {
        if (m_parts.fetcher.isCurrent(ticket))
            playRow(queue().nextRow(PlayOrder::Reason::SongEnded));
    });
}

void QueuePlayback::updateProgress(qint64 position)
{
    const qint64 duration = m_parts.engine.duration();
    if (duration <= 0)
        return;
    if (position > 0)
        m_failedInARow = 0; // this song plays
    m_lastPosition = position;
    m_parts.progress.setPosition(position, duration);
    m_tally.advance(currentSong(), position);
    m_parts.nowPlaying.updatePosition(position);
    if (!choiceAwaitsItsUrl())
        m_next.positionChanged(position, duration);
}

void QueuePlayback::playPause()
{
    if (m_parts.engine.awaitsMedia()) {
        playHeldSong();
    } else if (m_parts.engine.wantsToPlay() && m_parts.engine.hasSource()) {
        m_parts.engine.pause();
        m_parts.progress.setPaused(true);
    } else if (m_parts.engine.hasSource()) {
        m_parts.progress.setPaused(!m_parts.engine.play());
    } else {
        qCDebug(lcPlayback) << "没设置URL，无法播放!";
    }
}

void QueuePlayback::setPaused(bool paused)
{
    const bool playing = m_parts.engine.wantsToPlay() && m_parts.engine.hasSource();
    if (!paused && m_parts.engine.awaitsMedia()) {
        playHeldSong();
    } else if (paused && playing) {
        m_parts.engine.pause();
        m_parts.progress.setPaused(true);
    } else if (!paused && !playing && m_parts.engine.hasSource()) {
        m_parts.progress.setPaused(!m_parts.engine.play());
    }
}

void QueuePlayback::seekToFraction(float fraction)
{
    const qint64 target = qint64(float(m_parts.engine.duration()) * fraction);
    if (m_parts.engine.awaitsMedia()) {
        m_parts.engine.seek(target);
        playHeldSong();
    } else if (m_parts.engine.wantsToPlay() && m_parts.engine.hasSource()) {
        m_parts.engine.seek(target);
    } else if (m_parts.engine.hasSource()) {
        m_parts.engine.seek(target);
        m_parts.progress.setPaused(!m_parts.engine.play());
    } else {
        qCDebug(lcPlayback) << "未在播放状态且无有效源";
    }
}

void QueuePlayback::seekToPercent(double fraction)
{
    if (m_parts.engine.duration() > 0)
        m_parts.engine.seek(qint64(double(m_parts.engine.duration()) * fraction));
}

void QueuePlayback::loadRowPaused(int row)
{
    if (!queue().isRow(row))
        return;
    const SongFetcher::Ticket ticket = m_parts.fetcher.beginSong();
    setCurrentRow(row);
    m_parts.fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::LoadPaused, ticket);

    leave();
    m_parts.engine.clear();
    AudioCache::ensureDirectory();
    const SongInfo song = queue().at(row);
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        m_parts.engine.playFile(path, false);
    } else if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Paused);
    } else {
        PlayQueue *asked = &queue();
        m_parts.fetcher.lookUpSongUrl(asked, song.songhash, SongFetcher::Requester::LoadPaused, ticket,
            [this, asked, song](int, const QString &url) {
                SongInfo withUrl = song;
                withUrl.url = url;
                if (asked == &queue())
                    streamSong(withUrl, StreamStart::Paused);
            });
    }
    m_parts.nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_parts.progress.setPaused(true);
}

void QueuePlayback::handlePlayerError(PlaybackEngine::Error error, const QString &errorString)
{
    if (m_isRecovering) {
        qCWarning(lcPlayback) << "正在修复中，忽略重复错误";
        return;
    }
    qCWarning(lcPlayback) << "播放出错:" << errorString
                          << "错误代码:" << QMetaEnum::fromType<PlaybackEngine::Error>().valueToKey(error);
    if (m_parts.queues.roomPlays()) {
        // Skipping locally would leave the room's song for good: the room names its song again instead.
        Q_EMIT roomSongFailed();
        return;
    }
    const SongInfo *song = currentSong();
    if (song && !isRecoverableError(errorString) && m_lastPosition == 0) {
        if (downloadCachedCopyAgain(*song))
            return;
        dropRejectedDownload(*song);
    }
    if (!isRecoverableError(errorString) || m_retryCount >= maxRetries || !song) {
        qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
        m_parts.progress.setPaused(true);
        skipFailedSong();
        return;
    }
    m_isRecovering = true;
    ++m_retryCount;
    qCDebug(lcPlayback) << "尝试第" << m_retryCount << "次重新播放...";
    retryCurrentSong();
}

// A cached copy the decoder rejects (an error page stored as the song, a damaged file) is not the song: it is
// removed and the song downloaded once more, once per run.
bool QueuePlayback::downloadCachedCopyAgain(const SongInfo &song)
{
    const QString path = audioCacheFile(song);
    if (m_parts.engine.source() != QUrl::fromLocalFile(path) || m_cachedCopiesReplaced.contains(path))
        return false;
    m_cachedCopiesReplaced << path;
    qCWarning(lcPlayback) << "缓存文件无法播放，重新下载:" << path;
    m_parts.engine.clear();
    QFile::remove(path);
    playRow(queue().currentRow());
    return true;
}

// The decoder refused a song's download before any of it played: those bytes are not the song, and a cached copy of
// them would fail every later play.
void QueuePlayback::dropRejectedDownload(const SongInfo &song)
{
    if (m_parts.engine.source() != QUrl(song.url))
        return;
    m_parts.streamer.rejectCurrent();
    QFile::remove(audioCacheFile(song));
}

void QueuePlayback::retryCurrentSong()
{
    const qint64 position = m_parts.engine.position();
    const SongInfo song = *currentSong();
    const QString path = audioCacheFile(song);
    leave();
    m_parts.engine.clear();
    m_parts.progress.setPaused(true);
    QTimer::singleShot(retryDelayMs, this, [this, position, song, path] {
        m_isRecovering = false;
        // A song played from its cached copy may never have asked for its URL; it is retried from that copy.
        if (QFile::exists(path)) {
            m_parts.progress.setPaused(!m_parts.engine.playFile(path, true));
            m_parts.engine.seek(position);
        } else if (!song.url.isEmpty() && streamSong(song, StreamStart::Play)) {
            m_streamStartPosition = position;
            m_parts.progress.setPaused(false);
        }
    });
}
