// Playing songs of the active queue: the audio cache, play-while-download, media status, position, pause and seek,
// and recovery from player errors.
#include "playlistmanager.h"
#include "playbacklog.h"

#include "audiocachedownload.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMetaEnum>
#include <QTime>
#include <QTimer>

#include <memory>

namespace {

// Playback starts from a growing file once it holds more than this many bytes, and resumes after running out of data
// once that much more has arrived.
constexpr qint64 playableBytes = 512000;
constexpr int nextSongDelayMs = 200;
constexpr int retryDelayMs = 50;

bool isRecoverableError(const QString &errorString)
{
    return errorString.contains(QLatin1String("Demuxing failed"))
        || errorString.contains(QLatin1String("AV_NOPTS_VALUE"));
}

} // namespace

void PlaylistManager::ensureCacheDir() const
{
    Platform::ensureCacheDirectory();
}

QString PlaylistManager::audioCachePath(const SongInfo &song)
{
    return CacheFiles::path(CacheFiles::audioName(song.title, song.singername));
}

QString PlaylistManager::formatTime(qint64 ms)
{
    if (ms < 1)
        return QStringLiteral("00:00");
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("mm:ss"));
}

qint64 PlaylistManager::playerDuration() const
{
    return m_player->duration();
}

// Local files go to the player as an open device: this backend hands a file URL's path to FFmpeg as Latin-1, so
// a cache file named after a Chinese title could not be opened by name.
void PlaylistManager::setPlayerSource(const QUrl &source)
{
    const std::unique_ptr<QFile> previous = std::move(m_playerFile);
    if (source.isLocalFile()) {
        auto file = std::make_unique<QFile>(source.toLocalFile());
        if (file->open(QIODevice::ReadOnly)) {
            m_player->setSourceDevice(file.get(), source);
            m_playerFile = std::move(file);
            return;
        }
    }
    m_player->setSource(source);
}

void PlaylistManager::setPausedState(bool paused)
{
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

// Without an output device the FFmpeg backend crashes as soon as it starts rendering, so the output is only started
// when a device exists; otherwise it starts when one appears.
bool PlaylistManager::startOutput()
{
    if (m_mediaDevices.audioOutputs().isEmpty()) {
        qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
        m_outputWaitsForDevice = true;
        return false;
    }
    m_outputWaitsForDevice = false;
    if (m_audioOutput->device().isNull())
        m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
    m_player->play();
    return true;
}

void PlaylistManager::startOutputWhenDeviceAppears()
{
    if (!m_outputWaitsForDevice || m_mediaDevices.audioOutputs().isEmpty())
        return;
    m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
    if (startOutput())
        setPausedState(false);
}

// Whatever played before is no longer the song to be heard: its download keeps filling the cache, but neither it nor
// a pending resume may touch the player again.
void PlaylistManager::leaveCurrentPlayback()
{
    m_playerDownload.clear();
    m_underrun = Underrun();
    m_outputWaitsForDevice = false;
    m_lastPosition = 0;
    disconnect(m_restoreConnection);
}

void PlaylistManager::announcePlaying(const SongInfo &song)
{
    extractDominantColor(song.union_cover);
    Q_EMIT currentSongChanged();
    setPausedState(!startOutput());
    qCDebug(lcPlayback) << "正在播放:" << song.title << "(" << song.url << ")";
}

void PlaylistManager::playFromCacheFile(const QString &path)
{
    qCDebug(lcPlayback) << "缓存文件已存在，直接播放:" << path;
    leaveCurrentPlayback();
    m_player->stop();
    setPlayerSource(QUrl::fromLocalFile(path));
}

bool PlaylistManager::is_have_cache(const SongInfo &song, int index)
{
    ensureCacheDir();
    const QString path = audioCachePath(song);
    if (!QFile::exists(path))
        return false;
    playFromCacheFile(path);
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
    announcePlaying(song);
    return true;
}

void PlaylistManager::playSongbyindex(int index)
{
    if (index < 0 || index >= m_activePlaylist->size()) {
        qCDebug(lcPlayback) << "索引出错！";
        return;
    }
    playSongAt(index);
}

void PlaylistManager::playSongbyhasg(const QString &songhash)
{
    const int index = indexOfSongHash(*m_activePlaylist, songhash);
    if (index >= 0)
        playSongAt(index);
}

// The song's lyric is looked for only once it has become the current song: one whose URL cannot be had does not
// start, and its lyric must not replace that of the song that goes on playing.
void PlaylistManager::playSongAt(int index)
{
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    const SongInfo song = m_activePlaylist->at(index);
    if (is_have_cache(song, index)) {
        m_fetcher.lookUpLyric(m_activePlaylist, index, SongFetcher::Requester::Play, ticket);
    } else if (!song.url.isEmpty()) {
        qCDebug(lcPlayback) << "已有url，直接播放";
        startSongWithUrl(index, ticket);
    } else {
        QList<SongInfo> *queue = m_activePlaylist;
        m_fetcher.lookUpSongUrl(queue, song.songhash, SongFetcher::Requester::Play, ticket,
            [this, queue, ticket](int found, const QString &) {
                if (queue == m_activePlaylist)
                    startSongWithUrl(found, ticket);
            });
    }
}

void PlaylistManager::startSongWithUrl(int index, SongFetcher::Ticket ticket)
{
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
    startPlayback(m_activePlaylist->at(index));
    m_fetcher.lookUpLyric(m_activePlaylist, index, SongFetcher::Requester::Play, ticket);
}

void PlaylistManager::startPlayback(const SongInfo &song)
{
    leaveCurrentPlayback();
    m_player->stop();
    setPlayerSource(QUrl());
    ensureCacheDir();
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        playFromCacheFile(path);
        announcePlaying(song);
        return;
    }

    auto *download = new AudioCacheDownload(path, QUrl(song.url), this);
    if (!download->start()) {
        delete download;
        return;
    }
    m_playerDownload = download;
    connect(download, &AudioCacheDownload::progressed, this, [this, download, song] {
        if (download == m_playerDownload && m_player->source().isEmpty() && download->bytesWritten() >= playableBytes) {
            startFromGrowingFile(download, song);
        }
        onDownloadProgress(download);
    });
    connect(download, &AudioCacheDownload::finished, this,
        [this, download](bool complete) { onDownloadFinished(download, complete); });
}

void PlaylistManager::startFromGrowingFile(AudioCacheDownload *download, const SongInfo &song)
{
    setPlayerSource(QUrl::fromLocalFile(download->filePath()));
    announcePlaying(song);
    qCDebug(lcPlayback) << "开始播放边下边播:" << download->filePath();
}

void PlaylistManager::onDownloadProgress(AudioCacheDownload *download)
{
    if (download == m_playerDownload && m_underrun.active && m_underrun.resumeWhenReady
        && download->bytesWritten() - m_underrun.bytesAtStop >= playableBytes) {
        resumeAfterUnderrun();
    }
}

void PlaylistManager::onDownloadFinished(AudioCacheDownload *download, bool complete)
{
    if (complete)
        m_audioCacheLimit.downloadCompleted(download->filePath());
    download->deleteLater();
    if (download != m_playerDownload)
        return;
    // Once the download has ended the file cannot grow any more: a later end of media is the real end.
    const Underrun underrun = m_underrun;
    if (underrun.active && !complete)
        m_underrun = Underrun();
    if (underrun.active && complete) {
        m_underrun.file = download->filePath();
        if (underrun.resumeWhenReady)
            resumeAfterUnderrun();
    }
    m_playerDownload.clear();
    if (underrun.active && !complete)
        handleEndOfMedia(); // what arrived has been heard; the rest will not come
}

bool PlaylistManager::isUnderrun() const
{
    return m_playerDownload && m_playerDownload->isRunning()
        && m_player->source() == QUrl::fromLocalFile(m_playerDownload->filePath());
}

// The backend opened the file with the size it had then; reopening it makes the newly arrived part reachable
// (a seek within the old source is clamped to the old, shorter duration).
void PlaylistManager::resumeAfterUnderrun()
{
    resumeAfterUnderrunAt(qMax(m_underrun.position, m_lastPosition));
}

void PlaylistManager::resumeAfterUnderrunAt(qint64 position)
{
    const QUrl file = QUrl::fromLocalFile(m_underrun.file);
    m_underrun = Underrun();
    setPlayerSource(QUrl());
    setPlayerSource(file);
    seekWhenLoaded(position);
    m_lastPosition = position;
    setPausedState(!startOutput());
}

// The backend may load a source before setSource returns or later; the seek waits for the load either way and
// is dropped when loading ends in anything else.
void PlaylistManager::seekWhenLoaded(qint64 position)
{
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
        m_player->setPosition(position);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
        [this, position, connection](QMediaPlayer::MediaStatus next) {
            if (next == QMediaPlayer::LoadingMedia)
                return;
            disconnect(*connection);
            if (next == QMediaPlayer::LoadedMedia || next == QMediaPlayer::BufferedMedia)
                m_player->setPosition(position);
        });
}

void PlaylistManager::rememberPosition(qint64 position)
{
    // At the end of the data the backend reports its (estimated) duration once, below where it really was.
    if (position == m_player->duration() && position < m_lastPosition)
        return;
    m_lastPosition = position;
}

void PlaylistManager::handleMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia) {
        handleEndOfMedia();
    } else if (status == QMediaPlayer::LoadedMedia) {
        m_durationStr = formatTime(m_player->duration());
        Q_EMIT durationChanged();
        if (m_type == TOGETHER && m_togetherSeekPercent > 0) {
            m_player->setPosition(qint64(double(m_player->duration()) * m_togetherSeekPercent));
            m_togetherSeekPercent = 0;
        }
    }
}

void PlaylistManager::handleEndOfMedia()
{
    if (isUnderrun()) {
        // The download is slower than the song: this is where the data ends for now, not the end of the song.
        qCDebug(lcPlayback) << "缓冲中，等待更多数据:" << m_playerDownload->filePath();
        m_underrun = { true, m_lastPosition, m_playerDownload->bytesWritten(), true, m_playerDownload->filePath() };
        setPausedState(true);
        return;
    }
    m_listenTally.reachedEnd();
    setPausedState(true);
    if (m_type == NORMAL)
        scheduleNextSong();
}

void PlaylistManager::scheduleNextSong()
{
    QTimer::singleShot(nextSongDelayMs, this, [this] {
        const int next = m_currentIndex + 1;
        playSongbyindex(next < m_activePlaylist->size() ? next : 0);
    });
}

void PlaylistManager::updatePlaybackProgress(qint64 position)
{
    rememberPosition(position);
    const qint64 duration = m_player->duration();
    if (duration <= 0)
        return;
    m_percent = float(position) / float(duration);
    m_percentStr = formatTime(position);
    Q_EMIT percentChanged();
    m_listenTally.advance(currentSong(), position);
    m_lyricTracker.updatePosition(position);
}

void PlaylistManager::playstop()
{
    if (m_underrun.active) {
        // The listener does not want to wait for more data: go on with what has arrived.
        resumeAfterUnderrun();
        return;
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        m_isPaused = true;
    } else if (m_player->source().isValid()) {
        m_isPaused = !startOutput();
    } else {
        qCDebug(lcPlayback) << "没设置URL，无法播放!";
        return;
    }
    Q_EMIT isPausedChanged();
}

void PlaylistManager::setPaused(bool paused)
{
    if (m_underrun.active) {
        m_underrun.resumeWhenReady = !paused;
        if (!paused)
            resumeAfterUnderrun();
        return;
    }
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    if (paused && playing) {
        m_player->pause();
        setPausedState(true);
    } else if (!paused && !playing) {
        setPausedState(!startOutput());
    }
}

void PlaylistManager::setposistion(float positionvalue)
{
    const qint64 target = qint64(float(m_player->duration()) * positionvalue);
    if (m_underrun.active) {
        resumeAfterUnderrunAt(target);
        return;
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->setPosition(target);
    } else if (m_player->source().isValid()) {
        m_player->setPosition(target);
        setPausedState(!startOutput());
    } else {
        qCDebug(lcPlayback) << "未在播放状态且无有效源";
    }
}

void PlaylistManager::seekToPercent(double percent)
{
    if (m_player->duration() > 0)
        m_player->setPosition(qint64(double(m_player->duration()) * percent));
}

void PlaylistManager::loadSongPaused(int index)
{
    if (index < 0 || index >= m_activePlaylist->size())
        return;
    const SongFetcher::Ticket ticket = m_fetcher.beginSong();
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
    m_fetcher.lookUpLyric(m_activePlaylist, index, SongFetcher::Requester::LoadPaused, ticket);

    leaveCurrentPlayback();
    m_player->stop();
    setPlayerSource(QUrl());
    ensureCacheDir();
    const SongInfo song = m_activePlaylist->at(index);
    const QString path = audioCachePath(song);
    if (QFile::exists(path)) {
        setPlayerSource(QUrl::fromLocalFile(path));
    } else if (!song.url.isEmpty()) {
        setPlayerSource(QUrl(song.url));
    } else {
        QList<SongInfo> *queue = m_activePlaylist;
        m_fetcher.lookUpSongUrl(
            queue, song.songhash, SongFetcher::Requester::LoadPaused, ticket, [this, queue](int, const QString &url) {
                if (queue == m_activePlaylist)
                    setPlayerSource(QUrl(url));
            });
    }
    extractDominantColor(song.union_cover);
    Q_EMIT currentSongChanged();
    setPausedState(true);
}

void PlaylistManager::handlePlayerError(QMediaPlayer::Error error, const QString &errorString)
{
    if (m_isRecovering) {
        qCWarning(lcPlayback) << "正在修复中，忽略重复错误";
        return;
    }
    qCWarning(lcPlayback) << "播放出错:" << errorString
               << "错误代码:" << QMetaEnum::fromType<QMediaPlayer::Error>().valueToKey(error);
    const SongInfo *song = currentSong();
    if (!isRecoverableError(errorString) || m_retryCount >= m_maxRetries || !song) {
        qCWarning(lcPlayback) << "修复失败，跳过当前歌曲";
        setPausedState(true);
        playNext();
        return;
    }
    m_isRecovering = true;
    ++m_retryCount;
    qCDebug(lcPlayback) << "尝试第" << m_retryCount << "次重新播放...";
    retryCurrentSong();
}

void PlaylistManager::retryCurrentSong()
{
    const qint64 position = m_player->position();
    // A song played from its cached copy may never have asked for its URL; it is retried from that copy.
    const QUrl url = currentSong()->url.isEmpty() ? m_player->source() : QUrl(currentSong()->url);
    leaveCurrentPlayback();
    m_player->stop();
    setPlayerSource(QUrl());
    setPausedState(true);
    QTimer::singleShot(retryDelayMs, this, [this, position, url] {
        setPlayerSource(url);
        seekWhenLoaded(position);
        setPausedState(!startOutput());
        m_isRecovering = false;
    });
}
