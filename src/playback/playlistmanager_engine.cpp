// Playing songs of the active queue: the audio cache, play-while-download, media status, position, pause and seek,
// and recovery from player errors.
#include "playlistmanager.h"
#include "player/playbacklog.h"

#include "player/playbackengine.h"
#include "text/songtime.h"

#include <QFile>
#include <QMetaEnum>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Playback starts from a stream once this many bytes have arrived from its start (or the whole song, if shorter).
constexpr qint64 playableBytes = 512000;
// A copy of unconfirmed length is kept unless it played clearly shorter than the song's known length.
constexpr double unconfirmedKeepRatio = 0.9;
constexpr int nextSongDelayMs = 200;
constexpr int retryDelayMs = 50;
// The next song of the play order is made ready this long before the current one ends.
constexpr qint64 prepareNextAheadMs = 10000;

bool isRecoverableError(const QString &errorString)
{
    return errorString.contains(QLatin1String("Demuxing failed"))
        || errorString.contains(QLatin1String("AV_NOPTS_VALUE"));
}

bool isPlayable(const AudioCacheDownload *download)
{
    const std::shared_ptr<AudioStream> stream = download->stream();
    return stream->runFrom(0) >= playableBytes || stream->isWhole()
        || (stream->hasEnded() && download->result() != AudioCacheDownload::Result::Failed && stream->runFrom(0) > 0);
}

} // namespace

qint64 PlaylistManager::playerDuration() const
{
    return m_engine->duration();
}

qint64 PlaylistManager::playerPosition() const
{
    return m_engine->position();
}

bool PlaylistManager::isPlayerPlaying() const
{
    return m_engine->isPlaying() && !m_engine->isBuffering();
}

void PlaylistManager::seekPlayerTo(qint64 positionMs)
{
    if (m_engine->duration() > 0)
        m_engine->seek(positionMs);
}

void PlaylistManager::setPausedState(bool paused)
{
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

// Whatever played before is no longer the song to be heard: its download keeps filling the cache, but neither it nor
// a pending restore may touch the player again.
void PlaylistManager::leaveCurrentPlayback()
{
    setStartPending(false);
    m_playerDownload.clear();
    m_streamStartPosition = -1;
    if (m_unconfirmedDownload) {
        m_unconfirmedDownload->discardUnconfirmed();
        m_unconfirmedDownload->deleteLater();
    }
    m_lastPosition = 0;
    m_decoderDuration = 0;
    m_playerDownloadFailure.clear();
    m_preparedIndex = -1;
    disconnect(m_restoreConnection);
}

void PlaylistManager::setStartPending(bool pending)
{
    if (pending == m_startPending)
        return;
    m_startPending = pending;
    Q_EMIT bufferingChanged();
}

void PlaylistManager::stopPlayback()
{
    leaveCurrentPlayback();
    m_engine->clear();
    m_percent = 0;
    m_percentStr = formatTime(0);
    Q_EMIT percentChanged();
    showDuration(0);
    setPausedState(true);
}

void PlaylistManager::showStartingSong(const SongInfo &song)
{
    setStartPending(true);
    extractDominantColor(song.union_cover);
    // The bar must not go on showing the song before's progress and length while this one's start arrives.
    m_percent = 0;
    m_percentStr = formatTime(0);
    Q_EMIT percentChanged();
    showDuration(SongTime::toMs(song.duration));
    Q_EMIT currentSongChanged();
    setPausedState(false);
}

void PlaylistManager::announcePlaying(const SongInfo &song, bool playing)
{
    extractDominantColor(song.union_cover);
    Q_EMIT currentSongChanged();
    setPausedState(!playing);
    qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
}

void PlaylistManager::playFromCacheFile(const QString &path, const SongInfo &song)
{
    qCDebug(lcPlayback) << "缓存文件已存在，直接播放:" << path;
    leaveCurrentPlayback();
    const bool playing = m_engine->playFile(path, true);
    announcePlaying(song, playing);
}

bool PlaylistManager::is_have_cache(const SongInfo &song, int index)
{
    AudioCache::ensureDirectory();
    const QString path = audioCachePath(song);
    if (!QFile::exists(path))
        return false;
    setCurrentIndex(index);
    playFromCacheFile(path, song);
    return true;
}

void PlaylistManager::playSongbyindex(int index)
{
    if (!activeQueue().isRow(index)) {
        qCDebug(lcPlayback) << "索引出错！";
        return;
    }
    playSongAt(index);
}

void PlaylistManager::playSongbyhasg(const QString &songhash)
{
    const int index = activeQueue().rowOf(songhash);
    if (index >= 0)
        playSongAt(index);
}

// The song's lyric is looked for only once it has become the current song: one whose URL cannot be had does not
// start, and its lyric must not replace that of the song that goes on playing.
void PlaylistManager::playSongAt(int index)
{
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    const SongInfo song = activeQueue().at(index);
    if (is_have_cache(song, index)) {
        m_fetcher.lookUpLyric(&activeQueue(), index, SongFetcher::Requester::Play, ticket);
    } else if (!song.url.isEmpty()) {
        qCDebug(lcPlayback) << "已有url，直接播放";
        startSongWithUrl(index, ticket);
    } else {
        PlayQueue *queue = &activeQueue();
        m_fetcher.lookUpSongUrl(queue, song.songhash, SongFetcher::Requester::Play, ticket,
            [this, queue, ticket](int found, const QString &) {
                if (queue == &activeQueue())
                    startSongWithUrl(found, ticket);
            });
    }
}

void PlaylistManager::startSongWithUrl(int index, SongFetcher::Ticket ticket)
{
    setCurrentIndex(index);
    startPlayback(activeQueue().at(index));
    m_fetcher.lookUpLyric(&activeQueue(), index, SongFetcher::Requester::Play, ticket);
}

void PlaylistManager::startPlayback(const SongInfo &song)
{
    leaveCurrentPlayback();
    m_engine->clear();
    AudioCache::ensureDirectory();
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        playFromCacheFile(path, song);
        return;
    }
    if (streamSong(song, StreamStart::Play))
        showStartingSong(song);
}

// Every network song reaches the player as a stream fed by our own download, never as an http source.
bool PlaylistManager::streamSong(const SongInfo &song, StreamStart start)
{
    const QString cachePath = start == StreamStart::Together ? QString() : audioCachePath(song);
    auto *download = new AudioCacheDownload(cachePath, QUrl(song.url), this);
    if (!download->start()) {
        delete download;
        if (cachePath.isEmpty())
            return false;
        // The cache directory cannot take the file (it cannot be made, or the disk refuses it): the song still
        // plays, held in memory only, as a room's songs are.
        qCWarning(lcPlayback) << "无法缓存歌曲，只在内存中播放:" << song.title;
        download = new AudioCacheDownload(QString(), QUrl(song.url), this);
        if (!download->start()) {
            delete download;
            return false;
        }
    }
    m_playerDownload = download;
    connect(download, &AudioCacheDownload::progressed, this, [this, download, song, start] {
        if (download == m_playerDownload && !m_engine->hasSource() && isPlayable(download))
            startFromStream(download, song, start);
    });
    connect(download, &AudioCacheDownload::finished, this,
        [this, download, song, start](
            AudioCacheDownload::Result result) { onDownloadFinished(download, song, start, result); });
    return true;
}

void PlaylistManager::startFromStream(AudioCacheDownload *download, const SongInfo &song, StreamStart start)
{
    if (start == StreamStart::Together)
        return startTogetherStream(download, song);
    const bool play = start == StreamStart::Play;
    const qint64 knownLength = start == StreamStart::Restore ? std::exchange(m_restoreLengthMs, 0) : 0;
    const bool playing = m_engine->playStream(download->stream(), QUrl(song.url), play, knownLength);
    if (start == StreamStart::Restore) {
        const float fraction = m_restoreFraction;
        if (fraction > 0 && fraction < 1)
            m_engine->seekFraction(double(fraction));
        return;
    }
    if (!play)
        return;
    if (m_streamStartPosition >= 0)
        m_engine->seek(std::exchange(m_streamStartPosition, -1));
    if (m_startPending) {
        // Already shown when it was chosen.
        setStartPending(false);
        setPausedState(!playing);
        qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
    } else {
        announcePlaying(song, playing);
    }
    qCDebug(lcPlayback) << "开始播放边下边播:" << download->filePath();
}

void PlaylistManager::onDownloadFinished(
    AudioCacheDownload *download, const SongInfo &song, StreamStart start, AudioCacheDownload::Result result)
{
    const bool ours = download == m_playerDownload;
    if (result == AudioCacheDownload::Result::Complete)
        audioCacheCompleted(download->cachePath());
    if (result == AudioCacheDownload::Result::Unconfirmed && ours && start != StreamStart::Together) {
        m_unconfirmedDownload = download; // decided when the song has been heard
    } else {
        download->discardUnconfirmed();
        download->deleteLater();
    }
    if (ours && m_engine->hasSource() && result == AudioCacheDownload::Result::Failed)
        m_playerDownloadFailure = download->failure(); // heard up to where it broke off, then a failure
    if (!ours || m_engine->hasSource())
        return;
    if (isPlayable(download))
        startFromStream(download, song, start); // the whole song was smaller than the start threshold
    else if (start == StreamStart::Play)
        failStartedSong(song, download->failure());
    else if (start == StreamStart::Together)
        m_together.playerFailed();
}

// The song the user started cannot play: it shows as the current song, paused, with the reason, and the next song
// starts as after a player error.
void PlaylistManager::failStartedSong(const SongInfo &song, const QString &reason)
{
    setStartPending(false);
    extractDominantColor(song.union_cover);
    Q_EMIT currentSongChanged();
    setPausedState(true);
    Q_EMIT playbackNotice(tr("《%1》无法播放：音频下载失败（%2）").arg(song.title, reason));
    qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
    skipFailedSong();
}

void PlaylistManager::skipFailedSong()
{
    ++m_failedInARow;
    if (m_failedInARow >= activeQueue().count()) {
        m_failedInARow = 0;
        m_engine->clear();
        setPausedState(true);
        qCWarning(lcPlayback) << "播放队列中的歌曲都无法播放，已停止";
        Q_EMIT playbackNotice(tr("播放队列中的歌曲都无法播放，已停止播放"));
        return;
    }
    // Moves on in every mode (单曲循环 too); after the last song of 顺序播放 it stops there.
    playSongbyindex(activeQueue().nextRow());
}

// Whoever waits for the file gets it before the size limit may push older songs out.
void PlaylistManager::audioCacheCompleted(const QString &cachePath)
{
    Q_EMIT audioCached(cachePath);
    m_audioCache.downloadCompleted(cachePath);
}

void PlaylistManager::keepOrDropUnconfirmedCopy()
{
    if (!m_unconfirmedDownload)
        return;
    const SongInfo *song = currentSong();
    // The catalogue's length, or the decoder's (a WAV header declares its data's length).
    const qint64 known = qMax(song ? SongTime::toMs(song->duration) : 0, m_decoderDuration);
    const bool clearlyShorter = known > 0 && double(m_lastPosition) < double(known) * unconfirmedKeepRatio;
    if (clearlyShorter) {
        qCWarning(lcPlayback) << "下载不完整，不保留缓存:" << m_lastPosition << "/" << known;
        m_unconfirmedDownload->discardUnconfirmed();
    } else {
        m_unconfirmedDownload->keepUnconfirmed();
        if (m_unconfirmedDownload->result() == AudioCacheDownload::Result::Complete)
            audioCacheCompleted(m_unconfirmedDownload->cachePath());
    }
    m_unconfirmedDownload->deleteLater();
}

void PlaylistManager::showDuration(qint64 duration)
{
    m_durationStr = formatTime(duration);
    Q_EMIT durationChanged();
}

void PlaylistManager::handleLoaded()
{
    showDuration(m_engine->duration());
}

void PlaylistManager::handleEndOfMedia()
{
    if (endedBecauseTheDownloadFailed())
        return;
    keepOrDropUnconfirmedCopy();
    m_listenTally.reachedEnd();
    // The next song already follows without a gap: it takes over once its sound starts.
    if (m_preparedIndex >= 0 && !m_engine->nextSource().isEmpty())
        return;
    setPausedState(true);
    // After the last song of 顺序播放 it stays paused at its end.
    if (m_type == NORMAL && activeQueue().nextRow(PlayOrder::Reason::SongEnded) >= 0)
        scheduleNextSong();
}

// A stream ends where its download broke off: that is heard up to there, and then the song is a failure the user sees.
bool PlaylistManager::endedBecauseTheDownloadFailed()
{
    const std::shared_ptr<AudioStream> stream = m_engine->stream();
    QString reason = m_playerDownloadFailure;
    if (reason.isEmpty() && stream && stream->totalSize() > 0 && stream->hasEnded() && !stream->isWhole())
        reason = tr("下载不完整");
    if (reason.isEmpty())
        return false;
    m_engine->clearNext();
    const SongInfo *song = currentSong();
    const QString title = song ? song->title : QString();
    leaveCurrentPlayback();
    setPausedState(true);
    if (m_type == TOGETHER) {
        m_together.playerFailed();
        return true;
    }
    Q_EMIT playbackNotice(tr("《%1》无法播放完：音频下载失败（%2）").arg(title, reason));
    qCWarning(lcPlayback) << "下载失败，跳过当前歌曲:" << reason;
    skipFailedSong();
    return true;
}

// When the current song is playing, the next one of the play order is handed to the engine if its audio is at
// hand, so that its sound follows without a gap.
void PlaylistManager::prepareNextSong()
{
    // A song whose download broke off ends as a failure, not into the next song.
    if (m_type != NORMAL || !m_engine->hasSource() || activeQueue().isEmpty() || currentIndex() < 0
        || !m_playerDownloadFailure.isEmpty()) {
        m_engine->clearNext();
        m_preparedIndex = -1;
        return;
    }
    const int next = activeQueue().nextRow(PlayOrder::Reason::SongEnded);
    if (next < 0) {
        m_engine->clearNext();
        m_preparedIndex = -1;
        return;
    }
    const QString path = audioCachePath(activeQueue().at(next));
    if (!QFile::exists(path)) {
        m_engine->clearNext();
        m_preparedIndex = -1;
        return;
    }
    m_engine->setNextFile(path);
    m_preparedIndex = next;
}

// The prepared song's sound has started: it is the current song, with its title, lyric and colour, from now.
void PlaylistManager::handleAdvanced()
{
    const int index = m_preparedIndex;
    if (!activeQueue().isRow(index)
        || m_engine->source() != QUrl::fromLocalFile(audioCachePath(activeQueue().at(index)))) {
        // The queue changed under the prepared song: the song of the play order starts as after any end.
        m_preparedIndex = -1;
        m_engine->clear();
        setPausedState(true);
        scheduleNextSong();
        return;
    }
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    leaveCurrentPlayback();
    setCurrentIndex(index);
    m_fetcher.lookUpLyric(&activeQueue(), index, SongFetcher::Requester::Play, ticket);
    announcePlaying(activeQueue().at(index), true);
}

void PlaylistManager::scheduleNextSong()
{
    QTimer::singleShot(nextSongDelayMs, this,
                       [this] { playSongbyindex(activeQueue().nextRow(PlayOrder::Reason::SongEnded)); });
}

void PlaylistManager::updatePlaybackProgress(qint64 position)
{
    const qint64 duration = m_engine->duration();
    if (duration <= 0)
        return;
    if (position > 0)
        m_failedInARow = 0; // this song plays
    m_lastPosition = position;
    // The backend may report a position a little past its length at the end; a fraction above 1 would be saved.
    m_percent = qBound(0.0f, float(position) / float(duration), 1.0f);
    m_percentStr = formatTime(position);
    Q_EMIT percentChanged();
    m_listenTally.advance(currentSong(), position);
    m_nowPlaying.updatePosition(position);
    if (m_preparedIndex < 0 && m_type == NORMAL && duration - position <= prepareNextAheadMs && m_engine->isPlaying())
        prepareNextSong();
}

void PlaylistManager::playstop()
{
    if (m_engine->wantsToPlay() && m_engine->hasSource()) {
        m_engine->pause();
        m_isPaused = true;
    } else if (m_engine->hasSource()) {
        m_isPaused = !m_engine->play();
    } else {
        qCDebug(lcPlayback) << "没设置URL，无法播放!";
        return;
    }
    Q_EMIT isPausedChanged();
}

void PlaylistManager::applyPaused(bool paused)
{
    const bool playing = m_engine->wantsToPlay() && m_engine->hasSource();
    if (paused && playing) {
        m_engine->pause();
        setPausedState(true);
    } else if (!paused && !playing && m_engine->hasSource()) {
        setPausedState(!m_engine->play());
    }
}

void PlaylistManager::setposistion(float positionvalue)
{
    const qint64 target = qint64(float(m_engine->duration()) * positionvalue);
    if (m_engine->wantsToPlay() && m_engine->hasSource()) {
        m_engine->seek(target);
    } else if (m_engine->hasSource()) {
        m_engine->seek(target);
        setPausedState(!m_engine->play());
    } else {
        qCDebug(lcPlayback) << "未在播放状态且无有效源";
    }
}

void PlaylistManager::seekToPercent(double percent)
{
    if (m_engine->duration() > 0)
        m_engine->seek(qint64(double(m_engine->duration()) * percent));
}

void PlaylistManager::loadSongPaused(int index)
{
    if (!activeQueue().isRow(index))
        return;
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    setCurrentIndex(index);
    m_fetcher.lookUpLyric(&activeQueue(), index, SongFetcher::Requester::LoadPaused, ticket);

    leaveCurrentPlayback();
    m_engine->clear();
    AudioCache::ensureDirectory();
    const SongInfo song = activeQueue().at(index);
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        m_engine->playFile(path, false);
    } else if (!song.url.isEmpty()) {
        streamSong(song, StreamStart::Paused);
    } else {
        PlayQueue *queue = &activeQueue();
        m_fetcher.lookUpSongUrl(queue, song.songhash, SongFetcher::Requester::LoadPaused, ticket,
            [this, queue, song](int, const QString &url) {
                SongInfo withUrl = song;
                withUrl.url = url;
                if (queue == &activeQueue())
                    streamSong(withUrl, StreamStart::Paused);
            });
    }
    extractDominantColor(song.union_cover);
    Q_EMIT currentSongChanged();
    setPausedState(true);
}

void PlaylistManager::handlePlayerError(PlaybackEngine::Error error, const QString &errorString)
{
    if (m_isRecovering) {
        qCWarning(lcPlayback) << "正在修复中，忽略重复错误";
        return;
    }
    qCWarning(lcPlayback) << "播放出错:" << errorString
                          << "错误代码:" << QMetaEnum::fromType<PlaybackEngine::Error>().valueToKey(error);
    if (m_type == TOGETHER) {
        // Skipping locally would leave the room's song for good: the room names its song again instead.
        m_together.playerFailed();
        return;
    }
    const SongInfo *song = currentSong();
    if (song && !isRecoverableError(errorString) && m_lastPosition == 0) {
        if (downloadCachedCopyAgain(*song))
            return;
        dropRejectedDownload(*song);
    }
    if (!isRecoverableError(errorString) || m_retryCount >= m_maxRetries || !song) {
        qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
        setPausedState(true);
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
bool PlaylistManager::downloadCachedCopyAgain(const SongInfo &song)
{
    const QString path = audioCachePath(song);
    if (m_engine->source() != QUrl::fromLocalFile(path) || m_cachedCopiesReplaced.contains(path))
        return false;
    m_cachedCopiesReplaced << path;
    qCWarning(lcPlayback) << "缓存文件无法播放，重新下载:" << path;
    m_engine->clear();
    QFile::remove(path);
    playSongbyindex(currentIndex());
    return true;
}

// The decoder refused a song's download before any of it played: those bytes are not the song, and a cached copy of
// them would fail every later play.
void PlaylistManager::dropRejectedDownload(const SongInfo &song)
{
    if (m_engine->source() != QUrl(song.url))
        return;
    if (m_playerDownload)
        m_playerDownload->reject();
    QFile::remove(audioCachePath(song));
}

void PlaylistManager::retryCurrentSong()
{
    const qint64 position = m_engine->position();
    const SongInfo song = *currentSong();
    const QString path = audioCachePath(song);
    leaveCurrentPlayback();
    m_engine->clear();
    setPausedState(true);
    QTimer::singleShot(retryDelayMs, this, [this, position, song, path] {
        m_isRecovering = false;
        // A song played from its cached copy may never have asked for its URL; it is retried from that copy.
        if (QFile::exists(path)) {
            setPausedState(!m_engine->playFile(path, true));
            m_engine->seek(position);
        } else if (!song.url.isEmpty() && streamSong(song, StreamStart::Play)) {
            m_streamStartPosition = position;
            setPausedState(false);
        }
    });
}
