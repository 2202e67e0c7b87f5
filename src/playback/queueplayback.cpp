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
// The next song of the play order is made ready this long before the current one ends.
constexpr qint64 prepareNextAheadMs = 10000;
// A next song that is not cached starts downloading this long before the current one ends, once all of the current
// one's audio is here, so that its start has arrived by the time it is to be made ready.
constexpr qint64 prefetchAheadMs = 30000;

bool isRecoverableError(const QString &errorString)
{
    return errorString.contains(QLatin1String("Demuxing failed"))
        || errorString.contains(QLatin1String("AV_NOPTS_VALUE"));
}

} // namespace

QueuePlayback::QueuePlayback(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_engine(parts.engine)
    , m_queues(parts.queues)
    , m_fetcher(parts.fetcher)
    , m_streamer(parts.streamer)
    , m_progress(parts.progress)
    , m_nowPlaying(parts.nowPlaying)
    , m_tally(parts.tally)
{
    connect(&m_engine, &PlaybackEngine::loaded, this, [this] { m_progress.setLength(m_engine.duration()); });
    // The backend may learn the length just after it reports the song loaded.
    connect(&m_engine, &PlaybackEngine::durationChanged, this, [this](qint64 duration) {
        if (duration > 0)
            m_progress.setLength(duration);
    });
    connect(&m_engine, &PlaybackEngine::ended, this, &QueuePlayback::handleEndOfMedia);
    connect(&m_engine, &PlaybackEngine::positionChanged, this, &QueuePlayback::updateProgress);
    connect(&m_engine, &PlaybackEngine::failed, this, &QueuePlayback::handlePlayerError);
    connect(&m_engine, &PlaybackEngine::outputStarted, this, [this] { m_progress.setPaused(false); });
    // No output is not the song's fault: it stays, paused, and plays once an output is there.
    connect(&m_engine, &PlaybackEngine::outputUnavailable, this, [this] {
        m_progress.setPaused(true);
        Q_EMIT playbackNotice(tr("没有可用的音频输出设备，已暂停播放"));
    });
    connect(&m_engine, &PlaybackEngine::advanced, this, &QueuePlayback::handleAdvanced);
    connect(&m_engine, &PlaybackEngine::durationChanged, this,
        [this](qint64 duration) { m_decoderDuration = qMax(m_decoderDuration, duration); });
    connect(&m_engine, &PlaybackEngine::bufferingChanged, this, &QueuePlayback::bufferingChanged);
}

PlayQueue &QueuePlayback::queue()
{
    return m_queues.active();
}

const SongInfo *QueuePlayback::currentSong() const
{
    return m_queues.currentSong();
}

void QueuePlayback::setCurrentRow(int row)
{
    queue().setCurrentRow(row);
    Q_EMIT currentIndexChanged(row);
}

bool QueuePlayback::isBuffering() const
{
    return m_startPending || m_engine.isBuffering();
}

void QueuePlayback::leave()
{
    setStartPending(false);
    m_streamer.leave();
    m_streamStartPosition = -1;
    m_lastPosition = 0;
    m_decoderDuration = 0;
    m_preparedIndex = -1;
    disconnect(m_restoreConnection);
}

void QueuePlayback::forgetPreparedNext()
{
    if (m_preparedIndex >= 0)
        dropPreparedNext();
}

void QueuePlayback::dropPreparedNext()
{
    m_engine.clearNext();
    m_preparedIndex = -1;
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
    m_nowPlaying.takeAccentFrom(song.union_cover);
    // The bar must not go on showing the song before's progress and length while this one's start arrives.
    m_progress.rewind();
    m_progress.setLength(SongTime::toMs(song.duration));
    Q_EMIT currentSongChanged();
    m_progress.setPaused(false);
}

void QueuePlayback::announcePlaying(const SongInfo &song, bool playing)
{
    m_nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_progress.setPaused(!playing);
    qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
}

void QueuePlayback::playFromCacheFile(const QString &path, const SongInfo &song)
{
    qCDebug(lcPlayback) << "缓存文件已存在，直接播放:" << path;
    leave();
    const bool playing = m_engine.playFile(path, true);
    announcePlaying(song, playing);
}

bool QueuePlayback::playCachedCopy(const SongInfo &song, int row)
{
    AudioCache::ensureDirectory();
    const QString path = audioCacheFile(song);
    if (!QFile::exists(path))
        return false;
    setCurrentRow(row);
    playFromCacheFile(path, song);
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
void QueuePlayback::playSongAt(int row)
{
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    const SongInfo song = queue().at(row);
    if (playCachedCopy(song, row)) {
        m_fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
    } else if (!song.url.isEmpty()) {
        qCDebug(lcPlayback) << "已有url，直接播放";
        startSongWithUrl(row, ticket);
    } else {
        PlayQueue *asked = &queue();
        m_fetcher.lookUpSongUrl(asked, song.songhash, SongFetcher::Requester::Play, ticket,
            [this, asked, ticket](int found, const QString &) {
                if (asked == &queue())
                    startSongWithUrl(found, ticket);
            });
    }
}

void QueuePlayback::startSongWithUrl(int row, SongFetcher::Ticket ticket)
{
    setCurrentRow(row);
    startPlayback(queue().at(row));
    m_fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
}

void QueuePlayback::startPlayback(const SongInfo &song)
{
    leave();
    m_engine.clear();
    AudioCache::ensureDirectory();
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        playFromCacheFile(path, song);
        return;
    }
    if (streamSong(song, StreamStart::Play))
        showStartingSong(song);
}

// Every network song reaches the player as a stream fed by our own download, never as an http source.
bool QueuePlayback::streamSong(const SongInfo &song, StreamStart start)
{
    return m_streamer.start(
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
    const qint64 knownLength = start == StreamStart::Restore ? std::exchange(m_restoreLengthMs, 0) : 0;
    const bool playing = m_engine.playStream(download->stream(), QUrl(song.url), play, knownLength);
    if (start == StreamStart::Restore) {
        const float fraction = m_restoreFraction;
        if (fraction > 0 && fraction < 1)
            m_engine.seekFraction(double(fraction));
        return;
    }
    if (!play)
        return;
    if (m_streamStartPosition >= 0)
        m_engine.seek(std::exchange(m_streamStartPosition, -1));
    if (m_startPending) {
        // Already shown when it was chosen.
        setStartPending(false);
        m_progress.setPaused(!playing);
        qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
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
    m_nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_progress.setPaused(true);
    Q_EMIT playbackNotice(tr("《%1》无法播放：音频下载失败（%2）").arg(song.title, reason));
    qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
    skipFailedSong();
}

void QueuePlayback::skipFailedSong()
{
    if (const SongInfo *song = currentSong())
        m_skippedSongs.insert(song->songhash);
    ++m_failedInARow;
    if (m_failedInARow >= queue().count()) {
        m_failedInARow = 0;
        m_engine.clear();
        m_progress.setPaused(true);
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
    m_streamer.keepOrDropUnconfirmed(
        qMax(song ? SongTime::toMs(song->duration) : 0, m_decoderDuration), m_lastPosition);
    m_tally.reachedEnd();
    // The next song already follows without a gap: it takes over once its sound starts.
    if (m_preparedIndex >= 0 && !m_engine.nextSource().isEmpty())
        return;
    m_progress.setPaused(true);
    // After the last song of 顺序播放 it stays paused at its end.
    if (!m_queues.roomPlays() && queue().nextRow(PlayOrder::Reason::SongEnded) >= 0)
        scheduleNextSong();
}

// A stream ends where its download broke off: that is heard up to there, and then the song is a failure the user sees.
bool QueuePlayback::endedBecauseTheDownloadFailed()
{
    const QString reason = m_streamer.breakOff();
    if (reason.isEmpty())
        return false;
    m_engine.clearNext();
    const SongInfo *song = currentSong();
    const QString title = song ? song->title : QString();
    leave();
    m_progress.setPaused(true);
    if (m_queues.roomPlays()) {
        Q_EMIT roomSongFailed();
        return true;
    }
    Q_EMIT playbackNotice(tr("《%1》无法播放完：音频下载失败（%2）").arg(title, reason));
    qCWarning(lcPlayback) << "下载失败，跳过当前歌曲:" << reason;
    skipFailedSong();
    return true;
}

// When the current song is playing, the next one of the play order is handed to the engine if its audio is at
// hand, so that its sound follows without a gap.
void QueuePlayback::prepareNextSong()
{
    // A song whose download broke off ends as a failure, not into the next song.
    if (m_queues.roomPlays() || !m_engine.hasSource() || queue().isEmpty() || queue().currentRow() < 0
        || !m_streamer.failure().isEmpty()) {
        dropPreparedNext();
        return;
    }
    const int next = queue().nextRow(PlayOrder::Reason::SongEnded);
    if (next < 0) {
        dropPreparedNext();
        return;
    }
    const QString path = audioCacheFile(queue().at(next));
    if (!QFile::exists(path)) {
        m_engine.clearNext();
        prefetchNextSong(next);
        return;
    }
    if (m_engine.duration() - m_engine.position() > prepareNextAheadMs)
        return;
    m_engine.setNextFile(path);
    m_preparedIndex = next;
}

bool QueuePlayback::currentAudioIsAllHere() const
{
    const std::shared_ptr<AudioStream> stream = m_engine.stream();
    return !stream || stream->isWhole();
}

// A next song without a cached copy: its download starts ahead (its play URL first, where the queue has none), and
// once its start has arrived its stream is kept ready in the engine like a cached copy.
void QueuePlayback::prefetchNextSong(int row)
{
    const SongInfo &song = queue().at(row);
    // One that could not play in this run is not fetched ahead again: only a user's choice or its turn tries it.
    if (m_skippedSongs.contains(song.songhash))
        return;
    if (song.url.isEmpty()) {
        if (m_prefetchUrlAskedFor == song.songhash)
            return;
        m_prefetchUrlAskedFor = song.songhash;
        PlayQueue *asked = &queue();
        m_fetcher.lookUpSongUrl(asked, song.songhash, SongFetcher::Requester::Prefetch, m_fetcher.currentTicket(),
            [this, asked](int, const QString &) {
                if (asked == &queue())
                    prepareNextSongInTime();
            });
        return;
    }
    const QUrl url(song.url);
    if (url == m_engine.source())
        return; // the song plays on into itself: its own download becomes its cached copy
    AudioCacheDownload *download = m_streamer.prefetched(url);
    if (!download) {
        // The current song's own bytes come first.
        if (currentAudioIsAllHere())
            m_streamer.prefetch(url, audioCacheFile(song), [this] { prepareNextSongInTime(); });
        return;
    }
    if (!SongStreamer::isPlayable(download) || m_engine.duration() - m_engine.position() > prepareNextAheadMs)
        return;
    m_engine.setNextStream(download->stream(), url);
    m_preparedIndex = row;
}

// From the time positions, and as a download ahead brings more: what the next song needs now.
void QueuePlayback::prepareNextSongInTime()
{
    const qint64 duration = m_engine.duration();
    if (m_preparedIndex < 0 && !m_queues.roomPlays() && duration > 0
        && duration - m_engine.position() <= prefetchAheadMs && m_engine.isPlaying())
        prepareNextSong();
}

// The prepared song's sound has started: it is the current song, with its title, lyric and colour, from now.
void QueuePlayback::handleAdvanced()
{
    const int row = m_preparedIndex;
    const bool rowPlays = queue().isRow(row)
        && (m_engine.source() == QUrl::fromLocalFile(audioCacheFile(queue().at(row)))
            || (m_engine.stream() && m_engine.source() == QUrl(queue().at(row).url)));
    if (!rowPlays) {
        // The queue changed under the prepared song: the song of the play order starts as after any end.
        m_preparedIndex = -1;
        m_engine.clear();
        m_progress.setPaused(true);
        scheduleNextSong();
        return;
    }
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    leave();
    // A song that followed while still downloading: its download is the current one now (its end, failures, cache).
    if (m_engine.stream())
        m_streamer.takeOverPrefetched(m_engine.source());
    setCurrentRow(row);
    m_fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::Play, ticket);
    announcePlaying(queue().at(row), true);
}

void QueuePlayback::scheduleNextSong()
{
    QTimer::singleShot(nextSongDelayMs, this, [this] { playRow(queue().nextRow(PlayOrder::Reason::SongEnded)); });
}

void QueuePlayback::updateProgress(qint64 position)
{
    const qint64 duration = m_engine.duration();
    if (duration <= 0)
        return;
    if (position > 0)
        m_failedInARow = 0; // this song plays
    m_lastPosition = position;
    m_progress.setPosition(position, duration);
    m_tally.advance(currentSong(), position);
    m_nowPlaying.updatePosition(position);
    prepareNextSongInTime();
}

void QueuePlayback::playPause()
{
    if (m_engine.wantsToPlay() && m_engine.hasSource()) {
        m_engine.pause();
        m_progress.setPaused(true);
    } else if (m_engine.hasSource()) {
        m_progress.setPaused(!m_engine.play());
    } else {
        qCDebug(lcPlayback) << "没设置URL，无法播放!";
    }
}

void QueuePlayback::setPaused(bool paused)
{
    const bool playing = m_engine.wantsToPlay() && m_engine.hasSource();
    if (paused && playing) {
        m_engine.pause();
        m_progress.setPaused(true);
    } else if (!paused && !playing && m_engine.hasSource()) {
        m_progress.setPaused(!m_engine.play());
    }
}

void QueuePlayback::seekToFraction(float fraction)
{
    const qint64 target = qint64(float(m_engine.duration()) * fraction);
    if (m_engine.wantsToPlay() && m_engine.hasSource()) {
        m_engine.seek(target);
    } else if (m_engine.hasSource()) {
        m_engine.seek(target);
        m_progress.setPaused(!m_engine.play());
    } else {
        qCDebug(lcPlayback) << "未在播放状态且无有效源";
    }
}

void QueuePlayback::seekToPercent(double fraction)
{
    if (m_engine.duration() > 0)
        m_engine.seek(qint64(double(m_engine.duration()) * fraction));
}

void QueuePlayback::loadRowPaused(int row)
{
    if (!queue().isRow(row))
        return;
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    setCurrentRow(row);
    m_fetcher.lookUpLyric(&queue(), row, SongFetcher::Requester::LoadPaused, ticket);

    leave();
    m_engine.clear();
    AudioCache::ensureDirectory();
    const SongInfo song = queue().at(row);
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        m_engine.playFile(path, false);
    } else if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Paused);
    } else {
        PlayQueue *asked = &queue();
        m_fetcher.lookUpSongUrl(asked, song.songhash, SongFetcher::Requester::LoadPaused, ticket,
            [this, asked, song](int, const QString &url) {
                SongInfo withUrl = song;
                withUrl.url = url;
                if (asked == &queue())
                    streamSong(withUrl, StreamStart::Paused);
            });
    }
    m_nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentSongChanged();
    m_progress.setPaused(true);
}

void QueuePlayback::restoreLastPlayback()
{
    const float fraction = m_restorePercent;
    if (fraction < 0)
        return;
    m_restorePercent = -1.0f;
    PlayQueue &local = m_queues.local();
    const int row = local.currentRow();
    if (!local.isRow(row)) {
        Q_EMIT lastPlaybackRestored();
        return;
    }
    const SongInfo song = local.at(row);
    // Known, the length lets the song wait without the player until it is played; the catalogue's will do.
    m_restoreLengthMs = SongTime::toMs(song.duration);
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    m_fetcher.lookUpLyric(&local, row, SongFetcher::Requester::Restore, ticket);
    m_nowPlaying.takeAccentFrom(song.union_cover);
    Q_EMIT currentIndexChanged(row);
    Q_EMIT currentSongChanged();

    leave();
    m_engine.clear();
    // Paused where it was, once the stream has loaded.
    m_restoreConnection = connect(&m_engine, &PlaybackEngine::loaded, this, [this] {
        m_engine.pause();
        m_progress.setPaused(true);
        disconnect(m_restoreConnection);
        Q_EMIT lastPlaybackRestored();
    });
    m_restoreFraction = fraction;
    const QString path = audioCacheFile(song);
    if (QFile::exists(path)) {
        m_engine.playFile(path, false, std::exchange(m_restoreLengthMs, 0));
        if (fraction > 0 && fraction < 1)
            m_engine.seekFraction(double(fraction));
        return;
    }
    if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Restore);
        return;
    }
    m_fetcher.lookUpSongUrl(
        &local, song.songhash, SongFetcher::Requester::Restore, ticket, [this, song](int, const QString &url) {
            SongInfo withUrl = song; // the URL is not stored in the queue
            withUrl.url = url;
            streamSong(withUrl, StreamStart::Restore);
        });
}

void QueuePlayback::handlePlayerError(PlaybackEngine::Error error, const QString &errorString)
{
    if (m_isRecovering) {
        qCWarning(lcPlayback) << "正在修复中，忽略重复错误";
        return;
    }
    qCWarning(lcPlayback) << "播放出错:" << errorString
                          << "错误代码:" << QMetaEnum::fromType<PlaybackEngine::Error>().valueToKey(error);
    if (m_queues.roomPlays()) {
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
        m_progress.setPaused(true);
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
    if (m_engine.source() != QUrl::fromLocalFile(path) || m_cachedCopiesReplaced.contains(path))
        return false;
    m_cachedCopiesReplaced << path;
    qCWarning(lcPlayback) << "缓存文件无法播放，重新下载:" << path;
    m_engine.clear();
    QFile::remove(path);
    playRow(queue().currentRow());
    return true;
}

// The decoder refused a song's download before any of it played: those bytes are not the song, and a cached copy of
// them would fail every later play.
void QueuePlayback::dropRejectedDownload(const SongInfo &song)
{
    if (m_engine.source() != QUrl(song.url))
        return;
    m_streamer.rejectCurrent();
    QFile::remove(audioCacheFile(song));
}

void QueuePlayback::retryCurrentSong()
{
    const qint64 position = m_engine.position();
    const SongInfo song = *currentSong();
    const QString path = audioCacheFile(song);
    leave();
    m_engine.clear();
    m_progress.setPaused(true);
    QTimer::singleShot(retryDelayMs, this, [this, position, song, path] {
        m_isRecovering = false;
        // A song played from its cached copy may never have asked for its URL; it is retried from that copy.
        if (QFile::exists(path)) {
            m_progress.setPaused(!m_engine.playFile(path, true));
            m_engine.seek(position);
        } else if (!song.url.isEmpty() && streamSong(song, StreamStart::Play)) {
            m_streamStartPosition = position;
            m_progress.setPaused(false);
        }
    });
}
