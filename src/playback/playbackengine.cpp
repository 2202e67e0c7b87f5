#include "playbackengine.h"
#include "playbacklog.h"

#include <QAudioDevice>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Qt 6.4's backend crashes when a new source tears down an audio sink while PulseAudio still reports on it from its
// own thread (the underrun that follows a stop). A stopped player is given this long, so that the report has come
// before its next source; 60 ms was not enough under the stress test.
constexpr int settleMs = 300;
constexpr int bufferingCheckMs = 200;
// The backend ends the reading threads of a replaced source on their own time; the device they read stays alive
// this long after the backend has the next one.
constexpr int releaseDelayMs = 5000;
// A stream plays on after buffering once this much lies ahead of where the read waited (or the download has ended):
// at least this many bytes, and at least this many seconds of the song.
constexpr qint64 resumeAheadBytes = 256 * 1024;
constexpr qint64 resumeAheadMs = 2000;
// A seek in a stream waits until this much has arrived around the target.
constexpr qint64 seekMarginBytes = 64 * 1024;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Without a chosen backend Qt 6.4 takes GStreamer, which crashes on creating a player here.
void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// Qt 6.4 closes its PulseAudio connection in a library destructor after main returns, without the lock of the
// PulseAudio thread. When the server reports something at that moment (another program's stream or volume on the same
// sink), the process aborts in libpulse or hangs for good in pa_threaded_mainloop_stop. By then every object of ours
// is gone and the output is flushed here, so a process that has had a player ends without that teardown; the server
// drops the connection itself. Exit handlers run before library destructors, so this one comes first.
void endBeforeAudioTeardown(int status, void *)
{
    std::fflush(nullptr);
    _exit(status);
}

void skipAudioTeardownAtExit()
{
    static const bool registered = on_exit(endBeforeAudioTeardown, nullptr) == 0;
    Q_UNUSED(registered);
}

} // namespace

PlaybackEngine::PlaybackEngine(QObject *parent)
    : QObject(parent)
{
    chooseMediaBackend();
    skipAudioTeardownAtExit();
    m_player = new QMediaPlayer(this);
    m_audioOutput = new QAudioOutput(this);
    m_audioOutput->setVolume(1.0f);
    m_player->setAudioOutput(m_audioOutput);

    m_applyTimer.setSingleShot(true);
    connect(&m_applyTimer, &QTimer::timeout, this, &PlaybackEngine::applySource);
    m_bufferingTimer.setInterval(bufferingCheckMs);
    connect(&m_bufferingTimer, &QTimer::timeout, this, &PlaybackEngine::watchBuffering);

    // The id is taken when the backend reports, not when the report is handled: a queued error of a source that has
    // been replaced meanwhile must not act on the new one. Queued, because the backend reports some errors from inside
    // setSource, and starting another song from there re-enters it.
    connect(
        m_player, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error error, const QString &text) {
            const quint64 id = m_appliedId;
            QMetaObject::invokeMethod(
                this, [this, id, error, text] { handlePlayerError(id, error, text); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
        [this](QMediaPlayer::MediaStatus status) { handleMediaStatus(m_appliedId, status); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (m_appliedId == m_sourceId && m_pendingSeek < 0)
            Q_EMIT positionChanged(position);
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (m_appliedId == m_sourceId)
            Q_EMIT durationChanged(duration);
    });
    connect(&m_mediaDevices, &QMediaDevices::audioOutputsChanged, this, &PlaybackEngine::startOutputWhenDeviceAppears);
}

// The backend's reading threads must let go of the stream before it, and the player, go.
PlaybackEngine::~PlaybackEngine()
{
    if (m_stream)
        m_stream->drop();
    if (auto *stream = qobject_cast<AudioStream *>(m_backendDevice.get()))
        stream->drop();
    delete m_player;
}

bool PlaybackEngine::playFile(const QString &path, bool play)
{
    // An open device rather than a file URL: this backend hands a URL's path to FFmpeg as Latin-1, so a cache file
    // named after a Chinese title could not be opened by name.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        qCWarning(lcPlayback) << "无法打开缓存文件:" << path;
    return setSource(QUrl::fromLocalFile(path), std::move(file), nullptr, play);
}

bool PlaybackEngine::playStream(std::shared_ptr<AudioStream> stream, const QUrl &name, bool play)
{
    return setSource(name, nullptr, std::move(stream), play);
}

void PlaybackEngine::clear()
{
    setSource(QUrl(), nullptr, nullptr, false);
}

bool PlaybackEngine::setSource(
    const QUrl &name, std::shared_ptr<QFile> file, std::shared_ptr<AudioStream> stream, bool play)
{
    leaveSource();
    ++m_sourceId;
    m_source = name;
    m_file = std::move(file);
    m_stream = std::move(stream);
    m_wantsToPlay = play;
    if (m_stream) {
        connect(
            m_stream.get(), &AudioStream::readerWaiting, this, &PlaybackEngine::watchBuffering, Qt::QueuedConnection);
        m_bufferingTimer.start();
    }
    const qint64 sinceLast = m_lastApplyMs < 0 ? settleMs : nowMs() - m_lastApplyMs;
    m_applyTimer.start(int(qBound<qint64>(0, settleMs - sinceLast, qint64(settleMs))));
    if (!play)
        return true;
    if (m_mediaDevices.audioOutputs().isEmpty()) {
        qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
        m_waitsForDevice = true;
        return false;
    }
    return true;
}

// The backend stops reading the old source now; its device is released once the backend has the next one.
void PlaybackEngine::leaveSource()
{
    if (m_stream) {
        m_stream->drop();
        m_stream->disconnect(this);
    }
    m_bufferingTimer.stop();
    setBuffering(false);
    m_pendingSeek = -1;
    m_pendingFraction = -1;
    m_waitsForDevice = false;
    if (m_appliedId != 0 && m_player->playbackState() != QMediaPlayer::StoppedState) {
        m_player->stop();
        m_lastApplyMs = nowMs();
    }
    m_stream.reset();
    m_file.reset();
}

void PlaybackEngine::applySource()
{
    m_appliedId = m_sourceId;
    const std::shared_ptr<QIODevice> previous = std::move(m_backendDevice);
    if (m_stream)
        m_backendDevice = m_stream;
    else if (m_file && m_file->isOpen())
        m_backendDevice = m_file;
    // Replacing a source tears down its audio sink, even for no source; only the first source of the run, with no
    // sink before it, need not wait.
    if (m_backendDevice || previous)
        m_lastApplyMs = nowMs();
    if (m_backendDevice)
        m_player->setSourceDevice(m_backendDevice.get(), m_source);
    else
        m_player->setSource(QUrl());
    // Only when the backend lost it: touching the rate while a source changes is a risk on this backend.
    if (!qFuzzyCompare(m_player->playbackRate(), m_rate))
        m_player->setPlaybackRate(m_rate);
    if (previous)
        QTimer::singleShot(releaseDelayMs, this, [previous] {});
    if (m_wantsToPlay && !m_source.isEmpty())
        startOutput();
}

// Without an output device the FFmpeg backend crashes as soon as it starts rendering, so the output is only started
// when a device exists; otherwise it starts when one appears.
bool PlaybackEngine::startOutput()
{
    if (m_mediaDevices.audioOutputs().isEmpty()) {
        m_waitsForDevice = true;
        return false;
    }
    m_waitsForDevice = false;
    if (m_audioOutput->device().isNull())
        m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
    if (m_appliedId == m_sourceId && !m_buffering)
        m_player->play();
    return true;
}

void PlaybackEngine::startOutputWhenDeviceAppears()
{
    if (!m_waitsForDevice || m_mediaDevices.audioOutputs().isEmpty())
        return;
    m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
    if (startOutput())
        Q_EMIT outputStarted();
}

void PlaybackEngine::setVolume(float level)
{
    m_audioOutput->setVolume(qBound(0.0f, level, 1.0f));
}

void PlaybackEngine::setMuted(bool muted)
{
    m_audioOutput->setMuted(muted);
}

float PlaybackEngine::volume() const
{
    return m_audioOutput->volume();
}

bool PlaybackEngine::isMuted() const
{
    return m_audioOutput->isMuted();
}

void PlaybackEngine::setPlaybackRate(double rate)
{
    m_rate = rate;
    m_player->setPlaybackRate(rate);
}

bool PlaybackEngine::acceptsPlaybackRate(double rate)
{
    m_player->setPlaybackRate(rate);
    const bool taken = qFuzzyCompare(m_player->playbackRate(), rate);
    m_player->setPlaybackRate(m_rate);
    return taken;
}

bool PlaybackEngine::play()
{
    if (m_source.isEmpty())
        return false;
    m_wantsToPlay = true;
    if (m_mediaDevices.audioOutputs().isEmpty()) {
        qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
        m_waitsForDevice = true;
        return false;
    }
    return startOutput();
}

void PlaybackEngine::pause()
{
    m_wantsToPlay = false;
    m_waitsForDevice = false;
    if (m_appliedId == m_sourceId)
        m_player->pause();
}

bool PlaybackEngine::isPlaying() const
{
    return m_appliedId == m_sourceId && m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 PlaybackEngine::position() const
{
    if (m_pendingSeek >= 0)
        return m_pendingSeek;
    return m_appliedId == m_sourceId ? m_player->position() : 0;
}

qint64 PlaybackEngine::duration() const
{
    return m_appliedId == m_sourceId ? m_player->duration() : 0;
}

QMediaPlayer::MediaStatus PlaybackEngine::mediaStatus() const
{
    return m_appliedId == m_sourceId ? m_player->mediaStatus() : QMediaPlayer::LoadingMedia;
}

void PlaybackEngine::seek(qint64 positionMs)
{
    m_pendingFraction = -1;
    m_pendingSeek = qMax<qint64>(0, positionMs);
    applyPendingSeek();
    if (m_pendingSeek >= 0)
        Q_EMIT positionChanged(m_pendingSeek);
}

void PlaybackEngine::seekFraction(double fraction)
{
    m_pendingSeek = -1;
    m_pendingFraction = fraction;
    applyPendingSeek();
}

bool PlaybackEngine::bytesArrivedFor(qint64 positionMs) const
{
    if (!m_stream || m_stream->isWhole())
        return true;
    const qint64 size = m_stream->totalSize();
    const qint64 length = duration();
    if (size <= 0 || length <= 0)
        return true;
    // The byte a time falls on, as the backend finds it in a constant-rate file.
    const qint64 target = qint64(double(positionMs) / double(length) * double(size));
    const qint64 from = qBound<qint64>(0, target - seekMarginBytes, size);
    const qint64 needed = qMin(2 * seekMarginBytes, size - from);
    if (m_stream->runFrom(from) >= needed || m_stream->hasEnded())
        return true;
    m_stream->want(from);
    return false;
}

void PlaybackEngine::applyPendingSeek()
{
    if (m_appliedId != m_sourceId)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
        || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia
        || status == QMediaPlayer::EndOfMedia;
    if (!loaded || m_player->duration() <= 0)
        return;
    if (m_pendingFraction >= 0) {
        m_pendingSeek = qint64(double(m_player->duration()) * m_pendingFraction);
        m_pendingFraction = -1;
    }
    if (m_pendingSeek < 0)
        return;
    if (!bytesArrivedFor(m_pendingSeek)) {
        // Not what was playing before the seek: silence until the target can play.
        setBuffering(true);
        m_player->pause();
        return;
    }
    const qint64 target = m_pendingSeek;
    m_pendingSeek = -1;
    seekNow(target);
}

void PlaybackEngine::seekNow(qint64 positionMs)
{
    // The backend reads the first packet at the target on this thread; those bytes come from the download's thread.
    if (m_stream)
        m_stream->setGuiReadsMayWait(true);
    m_player->setPosition(positionMs);
    if (m_stream)
        m_stream->setGuiReadsMayWait(false);
    setBuffering(false);
    if (m_wantsToPlay && m_player->playbackState() != QMediaPlayer::PlayingState)
        startOutput();
}

// A read that waits for the download is an underrun: the player pauses (reading as buffering) until a good part more
// has arrived, instead of stuttering through every chunk.
void PlaybackEngine::watchBuffering()
{
    if (!m_stream || m_appliedId != m_sourceId)
        return;
    if (m_pendingSeek >= 0) {
        applyPendingSeek();
        return;
    }
    if (m_buffering) {
        if (m_stream->runFrom(m_bufferingFrom) >= resumeAheadFor() || m_stream->hasEnded()) {
            setBuffering(false);
            if (m_wantsToPlay)
                startOutput();
        }
        return;
    }
    // The backend reads only a little ahead of what it plays, and its clock runs on while a read waits: audio that
    // arrives late is dropped. So a waiting read pauses the player at once.
    const qint64 waitingAt = m_stream->waitingAt();
    if (waitingAt >= 0 && m_wantsToPlay && !m_stream->hasEnded()) {
        m_bufferingFrom = waitingAt;
        setBuffering(true);
        m_player->pause();
    }
}

qint64 PlaybackEngine::resumeAheadFor() const
{
    const qint64 size = m_stream->totalSize();
    const qint64 length = m_player->duration();
    const qint64 forTime = size > 0 && length > 0 ? size * resumeAheadMs / length : 0;
    const qint64 wanted = qMax(resumeAheadBytes, forTime);
    return size > 0 ? qMin(wanted, size - m_bufferingFrom) : wanted;
}

void PlaybackEngine::setBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    if (buffering)
        qCDebug(lcPlayback) << "缓冲中，等待更多数据:" << m_source.toString(QUrl::RemoveQuery);
    Q_EMIT bufferingChanged(buffering);
}

void PlaybackEngine::handleMediaStatus(quint64 sourceId, QMediaPlayer::MediaStatus status)
{
    if (sourceId != m_sourceId)
        return;
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
        applyPendingSeek();
        if (status == QMediaPlayer::LoadedMedia)
            Q_EMIT loaded();
    } else if (status == QMediaPlayer::EndOfMedia) {
        Q_EMIT ended();
    }
}

void PlaybackEngine::handlePlayerError(quint64 sourceId, QMediaPlayer::Error error, const QString &errorString)
{
    if (sourceId != m_sourceId || m_source.isEmpty())
        return;
    Q_EMIT failed(error, errorString);
}
