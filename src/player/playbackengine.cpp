#include "playbackengine.h"
#include "playbacklog.h"

#include "platform/audiooutputs.h"
#include "platform/libmpv.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr char protocol[] = "korvel";
// Position reports while playing, between the ones mpv sends of its own accord.
constexpr int positionIntervalMs = 50;
// Without an output the player tries again this often while the user wants to hear the song.
constexpr int outputRetryMs = 3000;
// A seek in a stream waits (reading as buffering) while this much around the target has not arrived.
constexpr qint64 seekMarginBytes = 64 * 1024;
// The download is asked for the bytes from this far before a seek's target.
constexpr qint64 seekLeadBytes = 4 * 1024;
// While the next song waits behind the end of the current one, the position is asked for again this soon at the most.
constexpr qint64 advanceRecheckMs = 2;
// How far the position is carried on past mpv's last report, at most: a stall must not run away.
constexpr qint64 positionCarryMs = 500;
// The range of speeds mpv keeps the pitch through.
constexpr double slowestRate = 0.25;
constexpr double fastestRate = 4.0;

// Reply user data: the source it is about, and what was asked.
constexpr quint64 replyKinds = 8;
quint64 replyData(quint64 sourceId, quint64 kind)
{
    return sourceId * replyKinds + kind;
}

// One reader of a stream, as mpv opens it: the stream's own offset, so that several readers (a prefetch beside the
// playback) never share one.
struct StreamReader
{
    std::shared_ptr<AudioStream> stream;
    qint64 offset = 0;
    std::atomic<bool> cancelled { false };
};

int64_t readStream(void *cookie, char *buffer, uint64_t size)
{
    auto *reader = static_cast<StreamReader *>(cookie);
    const qint64 read = reader->stream->readAt(reader->offset, buffer, qint64(size), &reader->cancelled);
    if (read > 0)
        reader->offset += read;
    return read;
}

int64_t seekStream(void *cookie, int64_t offset)
{
    auto *reader = static_cast<StreamReader *>(cookie);
    const qint64 size = reader->stream->size();
    if (offset < 0 || (size >= 0 && offset > size))
        return MPV_ERROR_GENERIC;
    reader->offset = offset;
    return offset;
}

int64_t streamSize(void *cookie)
{
    const qint64 size = static_cast<StreamReader *>(cookie)->stream->size();
    return size >= 0 ? int64_t(size) : int64_t(MPV_ERROR_UNSUPPORTED);
}

void closeStream(void *cookie)
{
    delete static_cast<StreamReader *>(cookie);
}

// mpv ends a read that waits when it drops the source or ends itself.
void cancelStream(void *cookie)
{
    auto *reader = static_cast<StreamReader *>(cookie);
    reader->cancelled = true;
    reader->stream->wakeReaders();
}

int openStream(void *engine, char *uri, mpv_stream_cb_info *info)
{
    const QByteArray text(uri);
    const QByteArray prefix = QByteArray(protocol) + "://";
    bool ok = false;
    const quint64 id = text.startsWith(prefix) ? text.mid(prefix.size()).toULongLong(&ok) : 0;
    std::shared_ptr<AudioStream> stream = ok ? static_cast<PlaybackEngine *>(engine)->streamFor(id) : nullptr;
    if (!stream)
        return MPV_ERROR_LOADING_FAILED;
    auto *reader = new StreamReader;
    reader->stream = std::move(stream);
    info->cookie = reader;
    info->read_fn = readStream;
    info->seek_fn = seekStream;
    info->size_fn = streamSize;
    info->close_fn = closeStream;
    info->cancel_fn = cancelStream;
    return 0;
}

PlaybackEngine::Error errorFor(int mpvError)
{
    switch (mpvError) {
    case MPV_ERROR_UNKNOWN_FORMAT:
    case MPV_ERROR_NOTHING_TO_PLAY:
        return PlaybackEngine::FormatError;
    default:
        return PlaybackEngine::ResourceError;
    }
}

QList<PlaybackEngine::Output> outputsFrom(const mpv_node &list)
{
    QList<PlaybackEngine::Output> outputs;
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return outputs;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node &entry = list.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP)
            continue;
        PlaybackEngine::Output output;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const mpv_node &value = entry.u.list->values[k];
            if (value.format != MPV_FORMAT_STRING)
                continue;
            const QByteArray key(entry.u.list->keys[k]);
            if (key == "name")
                output.name = QString::fromUtf8(value.u.string);
            else if (key == "description")
                output.description = QString::fromUtf8(value.u.string);
        }
        // "auto" is the system's default, which an empty choice stands for.
        if (!output.name.isEmpty() && output.name != QLatin1String("auto"))
            outputs << output;
    }
    return outputs;
}

enum Observed : quint64 {
    ObservedTimePos = 1,
    ObservedDuration,
    ObservedPause,
    ObservedPausedForCache,
    ObservedCoreIdle,
    ObservedSeeking,
    ObservedDevices,
    ObservedCurrentOutput,
};

} // namespace

PlaybackEngine::PlaybackEngine(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_positionTimer.setInterval(positionIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &PlaybackEngine::askPosition);
    m_advanceTimer.setSingleShot(true);
    m_advanceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_advanceTimer, &QTimer::timeout, this, &PlaybackEngine::askPosition);
    m_outputRetryTimer.setInterval(outputRetryMs);
    connect(&m_outputRetryTimer, &QTimer::timeout, this, &PlaybackEngine::retryOutput);
}

// mpv's reading threads end with it: a read that waits is cancelled, and no event comes after this.
PlaybackEngine::~PlaybackEngine()
{
    if (m_starter.joinable())
        m_starter.join();
    // A player made on the starting thread and not yet taken over goes with its queued hand-over.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (!m_mpv)
        return;
    m_lib->mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    if (m_current.stream)
        m_current.stream->drop();
    m_lib->mpv_terminate_destroy(m_mpv);
}

namespace {

// mpv's core, made and set up off the GUI thread: audio only, none of mpv's own controls, our stream protocol.
mpv_handle *createMpv(const Platform::LibMpv &lib, PlaybackEngine *engine)
{
    mpv_handle *mpv = lib.mpv_create();
    if (!mpv)
        return nullptr;
    const std::pair<const char *, const char *> options[] = {
        { "vid", "no" },
        { "audio-display", "no" },
        { "config", "no" },
        { "terminal", "no" },
        { "input-default-bindings", "no" },
        { "input-vo-keyboard", "no" },
        // None of mpv's own scripts (on-screen controller, console, stats, youtube-dl hook): each is a thread with
        // a Lua interpreter of its own, and none is any use without a video window.
        { "load-scripts", "no" },
        { "osc", "no" },
        { "ytdl", "no" },
        { "load-stats-overlay", "no" },
        { "load-osd-console", "no" },
        { "load-auto-profiles", "no" },
        { "idle", "yes" },
        { "pause", "yes" },
        { "audio-client-name", "KorvelMusic" },
        { "audio-pitch-correction", "yes" },
        { "hr-seek", "yes" },
        { "gapless-audio", "weak" },
        { "prefetch-playlist", "yes" },
        // The demuxer's cache reads ahead of the sound; when it runs dry (a download behind the playback) mpv
        // pauses until a second more has arrived, which the bar shows as buffering.
        { "cache", "yes" },
        { "cache-pause", "yes" },
        { "cache-pause-wait", "1" },
        // A song's bytes are at hand on disk or in the download's store: mpv need not keep much of them itself.
        { "demuxer-max-bytes", "4MiB" },
        { "demuxer-max-back-bytes", "1MiB" },
        { "load-unsafe-playlists", "no" },
        { "volume-max", "100" },
    };
    for (const auto &[name, value] : options) {
        if (lib.mpv_set_option_string(mpv, name, value) < 0)
            qCWarning(lcPlayback) << "mpv option refused:" << name << value;
    }
    if (const char *drivers = Platform::audioOutputDrivers())
        lib.mpv_set_option_string(mpv, "ao", drivers);
    if (lib.mpv_initialize(mpv) < 0) {
        lib.mpv_terminate_destroy(mpv);
        return nullptr;
    }
    lib.mpv_stream_cb_add_ro(mpv, protocol, engine, openStream);
    // Verbose, for the messages of mpv's speed filter; only warnings and errors go to the log.
    lib.mpv_request_log_messages(mpv, "v");
    lib.mpv_observe_property(mpv, ObservedTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    lib.mpv_observe_property(mpv, ObservedDuration, "duration", MPV_FORMAT_DOUBLE);
    lib.mpv_observe_property(mpv, ObservedPause, "pause", MPV_FORMAT_FLAG);
    lib.mpv_observe_property(mpv, ObservedPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    lib.mpv_observe_property(mpv, ObservedCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    lib.mpv_observe_property(mpv, ObservedSeeking, "seeking", MPV_FORMAT_FLAG);
    lib.mpv_observe_property(mpv, ObservedDevices, "audio-device-list", MPV_FORMAT_NODE);
    lib.mpv_observe_property(mpv, ObservedCurrentOutput, "current-ao", MPV_FORMAT_STRING);
    return mpv;
}

// A player on its way to the GUI thread; destroyed with the hand-over if the engine has gone meanwhile.
struct MadePlayer
{
    const Platform::LibMpv *lib = nullptr;
    mpv_handle *mpv = nullptr;
    ~MadePlayer()
    {
        if (mpv)
            lib->mpv_terminate_destroy(mpv);
    }
};

} // namespace

// Opening libmpv maps about 170 libraries (50-150 ms here); that and mpv's start run on a thread of their own, so
// the first song to sound does not hold up the window. Until the player is there, what is asked of it is kept.
void PlaybackEngine::startMpv()
{
    if (m_mpvState != MpvState::NotStarted)
        return;
    m_mpvState = MpvState::Starting;
    // mpv reads and writes numbers in the C locale; Qt has set the user's by now.
    std::setlocale(LC_NUMERIC, "C");
    m_starter = std::thread([this] {
        auto made = std::make_shared<MadePlayer>();
        made->lib = Platform::libMpv();
        made->mpv = made->lib ? createMpv(*made->lib, this) : nullptr;
        QMetaObject::invokeMethod(
            this, [this, made] { mpvStarted(made->lib, std::exchange(made->mpv, nullptr)); }, Qt::QueuedConnection);
    });
}

void PlaybackEngine::mpvStarted(const Platform::LibMpv *lib, mpv_handle *mpv)
{
    if (m_starter.joinable())
        m_starter.join();
    if (!mpv) {
        m_mpvState = MpvState::Failed;
        qCCritical(lcPlayback) << "无法创建播放器";
        return;
    }
    m_lib = lib;
    m_mpv = mpv;
    m_mpvState = MpvState::Running;
    // mpv calls this on any of its threads; the events are read on ours.
    m_lib->mpv_set_wakeup_callback(
        m_mpv,
        [](void *engine) {
            QMetaObject::invokeMethod(
                static_cast<PlaybackEngine *>(engine), &PlaybackEngine::drainEvents, Qt::QueuedConnection);
        },
        this);
    // What was set before the player was there, then the song it is to open.
    applyVolume();
    setFlag("mute", m_muted);
    setDouble("speed", m_rate);
    if (!m_audioFilters.isEmpty() || m_pitchFilterKept)
        applyAudioFilters();
    if (!m_replayGain.isEmpty())
        sendLoudness();
    if (!m_gapless)
        setString("gapless-audio", "no");
    if (!m_outputInUse.isEmpty())
        setString("audio-device", m_outputInUse.toUtf8());
    if (hasSource() && !m_held)
        load(0);
    drainEvents();
}

std::shared_ptr<AudioStream> PlaybackEngine::streamFor(quint64 id) const
{
    QMutexLocker lock(&m_streamsMutex);
    return m_streams.value(id);
}

bool PlaybackEngine::playFile(const QString &path, bool play, qint64 knownDurationMs)
{
    if (!QFile::exists(path))
        qCWarning(lcPlayback) << "无法打开缓存文件:" << path;
    return setSource(QUrl::fromLocalFile(path), path, nullptr, play, knownDurationMs);
}

bool PlaybackEngine::playStream(
    std::shared_ptr<AudioStream> stream, const QUrl &name, bool play, qint64 knownDurationMs)
{
    return setSource(name, QString(), std::move(stream), play, knownDurationMs);
}

bool PlaybackEngine::hold(const QUrl &name, qint64 knownDurationMs)
{
    if (name.isEmpty() || knownDurationMs <= 0)
        return false;
    return setSource(name, QString(), nullptr, false, knownDurationMs);
}

void PlaybackEngine::clear()
{
    setSource(QUrl(), QString(), nullptr, false, 0);
}

bool PlaybackEngine::setSource(
    const QUrl &name, const QString &path, std::shared_ptr<AudioStream> stream, bool play, qint64 knownDurationMs)
{
    leaveSource(m_current);
    clearNext();
    m_current = Source { ++m_nextId, name, path, std::move(stream), -1 };
    m_advancePending = false;
    m_endedIntoNext = false;
    m_fileLoaded = false;
    startFromTheBeginning();
    // A paused song of known length (the last run's, at start) needs no player until it is to sound; nor does one whose
    // audio is still to be fetched, whatever the player does.
    const bool withoutMedia = path.isEmpty() && !m_current.stream;
    m_held = !name.isEmpty() && !play && knownDurationMs > 0
        && (m_mpvState == MpvState::NotStarted || withoutMedia);
    if (m_held) {
        if (m_mpvState != MpvState::NotStarted)
            command({ "stop" });
        m_wantsToPlay = false;
        m_resumeWhenOutput = false;
        setBuffering(false);
        m_duration = knownDurationMs;
        const quint64 id = m_current.id;
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (id != m_current.id || !m_held)
                    return;
                Q_EMIT durationChanged(m_duration);
                Q_EMIT loaded();
                Q_EMIT positionChanged(position());
            },
            Qt::QueuedConnection);
        return true;
    }
    if (!name.isEmpty())
        startMpv();
    // Without an output the song is loaded paused: mpv opens an output for it all the same, which tells whether one
    // has appeared.
    m_resumeWhenOutput = play && m_waitsForOutput;
    m_wantsToPlay = play && !m_waitsForOutput;
    setBuffering(false);
    if (m_duration != 0) {
        m_duration = 0;
        Q_EMIT durationChanged(0);
    }
    if (name.isEmpty()) {
        m_waitsForOutput = false;
        m_resumeWhenOutput = false;
        m_outputRetryTimer.stop();
        command({ "stop" });
        updatePositionTimer();
        return true;
    }
    load(0);
    if (play && m_waitsForOutput) {
        qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
        return false;
    }
    return true;
}

void PlaybackEngine::leaveSource(Source &source)
{
    if (source.stream) {
        {
            QMutexLocker lock(&m_streamsMutex);
            m_streams.remove(source.id);
        }
        source.stream->drop();
    }
    source = Source();
}

QByteArray PlaybackEngine::mpvUrlFor(const Source &source)
{
    if (!source.stream)
        return QFile::encodeName(source.path);
    {
        QMutexLocker lock(&m_streamsMutex);
        m_streams.insert(source.id, source.stream);
    }
    return QByteArray(protocol) + "://" + QByteArray::number(source.id);
}

// The current source from the start, or from where it was (a retry once an output is there).
void PlaybackEngine::load(qint64 startMs)
{
    m_fileLoaded = false;
    m_ended = false;
    m_current.entryId = -1;
    if (startMs > 0)
        m_pendingSeek = startMs;
    applyPause();
    command({ "loadfile", mpvUrlFor(m_current), "replace" }, replyData(m_current.id, ReplyLoad));
}

void PlaybackEngine::setNextFile(const QString &path)
{
    setNext(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path), path, nullptr);
}

void PlaybackEngine::setNextStream(std::shared_ptr<AudioStream> stream, const QUrl &name)
{
    setNext(name, QString(), std::move(stream));
}

void PlaybackEngine::setNext(const QUrl &name, const QString &path, std::shared_ptr<AudioStream> stream)
{
    if (name == m_next.name && !name.isEmpty())
        return;
    clearNext();
    if (name.isEmpty() || !hasSource() || !m_gapless)
        return;
    m_next = Source { ++m_nextId, name, path, std::move(stream), -1 };
    if (m_current.entryId >= 0 && !m_ended)
        appendNext();
}

// Behind the current entry in mpv's playlist, where mpv opens it ahead of time and plays it on without a gap.
void PlaybackEngine::appendNext()
{
    if (m_next.name.isEmpty() || m_next.entryId >= 0)
        return;
    m_next.entryId = 0; // asked for
    command({ "loadfile", mpvUrlFor(m_next), "append" }, replyData(m_next.id, ReplyAppend));
}

void PlaybackEngine::startFromTheBeginning()
{
    m_ended = false;
    m_seeking = false;
    m_seekBuffering = false;
    m_heldPosition = false;
    m_pendingSeek = -1;
    m_pendingFraction = -1;
    m_position = 0;
    m_positionAtNs = m_clock.nsecsElapsed();
}

void PlaybackEngine::clearNext()
{
    if (m_next.name.isEmpty())
        return;
    // The current song has already played into the next one: without it, the current one has ended.
    if (std::exchange(m_endedIntoNext, false) || std::exchange(m_advancePending, false)) {
        m_ended = true;
        const quint64 id = m_current.id;
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (id == m_current.id && m_ended)
                    Q_EMIT ended();
            },
            Qt::QueuedConnection);
    }
    dropNextEntry();
    // The stream is the download's, which may still become the current source: it is let go of, not dropped.
    {
        QMutexLocker lock(&m_streamsMutex);
        m_streams.remove(m_next.id);
    }
    m_next = Source();
}

void PlaybackEngine::dropNextEntry()
{
    if (m_next.entryId > 0)
        command({ "playlist-remove", QByteArray::number(1) });
    // An append still unanswered is removed once its answer comes (its id no longer matches).
}

bool PlaybackEngine::play()
{
    if (!hasSource())
        return false;
    if (m_waitsForOutput) {
        m_resumeWhenOutput = true;
        retryOutput();
        m_outputRetryTimer.start();
        qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
        return false;
    }
    if (awaitsMedia()) {
        qCWarning(lcPlayback) << "歌曲的音频尚未获取，无法播放:" << m_current.name;
        return false;
    }
    m_wantsToPlay = true;
    if (std::exchange(m_held, false)) {
        startMpv();
        load(0);
        return true;
    }
    if (m_ended) {
        load(0); // played to its end: from the start again
        return true;
    }
    applyPause();
    return true;
}

void PlaybackEngine::wantOutputs()
{
    startMpv();
}

// Position reports only while the sound moves: an idle or paused player wakes nobody.
void PlaybackEngine::updatePositionTimer()
{
    const bool playing = isPlaying();
    if (playing && !m_positionTimer.isActive())
        m_positionTimer.start();
    else if (!playing && m_positionTimer.isActive())
        m_positionTimer.stop();
}

void PlaybackEngine::pause()
{
    m_wantsToPlay = false;
    m_resumeWhenOutput = false;
    m_outputRetryTimer.stop();
    applyPause();
    updateBuffering();
}

void PlaybackEngine::applyPause()
{
    setFlag("pause", !m_wantsToPlay);
    updatePositionTimer();
}

bool PlaybackEngine::isPlaying() const
{
    // Set to play with nothing holding it: a seek or the start of the sound does not count as a pause.
    return hasSource() && m_fileLoaded && m_wantsToPlay && !m_waitsForOutput && !m_ended && !m_mpvPaused
        && !m_pausedForCache;
}

qint64 PlaybackEngine::position() const
{
    // A restored song's place, also while it opens after being held.
    if (m_pendingFraction >= 0 && m_duration > 0)
        return qint64(double(m_duration) * m_pendingFraction);
    if (m_pendingSeek >= 0)
        return m_pendingSeek;
    if (!m_fileLoaded)
        return m_position;
    qint64 position = m_position;
    if (isPlaying() && !m_seeking && !m_buffering && !m_coreIdle)
        position += qMin(positionCarryMs, qint64(double(m_clock.nsecsElapsed() - m_positionAtNs) / 1e6 * m_rate));
    return m_duration > 0 ? qMin(position, m_duration) : position;
}

PlaybackEngine::MediaStatus PlaybackEngine::mediaStatus() const
{
    if (!hasSource())
        return NoMedia;
    if (m_ended)
        return EndOfMedia;
    if (m_held)
        return LoadedMedia;
    if (!m_fileLoaded)
        return LoadingMedia;
    return m_buffering ? BufferingMedia : LoadedMedia;
}

void PlaybackEngine::seek(qint64 positionMs)
{
    m_pendingFraction = -1;
    m_pendingSeek = qMax<qint64>(0, positionMs);
    applyPendingSeek();
    Q_EMIT positionChanged(position());
}

void PlaybackEngine::seekFraction(double fraction)
{
    m_pendingSeek = -1;
    m_pendingFraction = fraction;
    applyPendingSeek();
}

void PlaybackEngine::applyPendingSeek()
{
    // A held song keeps a fraction as one: its known length may be a little off what the decoder finds.
    if (m_held || !m_fileLoaded || m_duration <= 0)
        return;
    if (m_pendingFraction >= 0) {
        m_pendingSeek = qint64(double(m_duration) * m_pendingFraction);
        m_pendingFraction = -1;
    }
    if (m_pendingSeek < 0)
        return;
    startSeek(std::exchange(m_pendingSeek, -1));
}

void PlaybackEngine::startSeek(qint64 positionMs)
{
    if (m_ended) {
        load(positionMs); // mpv has let go of the song at its end
        return;
    }
    m_seeking = true;
    m_heldPosition = !m_wantsToPlay;
    m_position = positionMs;
    m_positionAtNs = m_clock.nsecsElapsed();
    // Not what was playing before the seek: the bar waits until the target can play.
    m_seekBuffering = !bytesArrivedFor(positionMs);
    updateBuffering();
    command({ "seek", QByteArray::number(double(positionMs) / 1000.0, 'f', 3), "absolute+exact" });
}

// Whether the bytes around a time have arrived, as a constant-rate file lays them out; if not, the download is asked
// for them at once rather than when mpv's read gets there.
bool PlaybackEngine::bytesArrivedFor(qint64 positionMs) const
{
    const std::shared_ptr<AudioStream> &stream = m_current.stream;
    if (!stream || stream->isWhole() || stream->hasEnded())
        return true;
    const qint64 size = stream->totalSize();
    if (size <= 0 || m_duration <= 0)
        return true;
    const qint64 target = qint64(double(positionMs) / double(m_duration) * double(size));
    const qint64 from = qBound<qint64>(0, target - seekMarginBytes, size);
    const qint64 needed = qMin(2 * seekMarginBytes, size - from);
    if (stream->runFrom(from) >= needed)
        return true;
    // From just before the target (a seek's first read lands a little before the time's share of the bytes), not
    // from the margin's start: those bytes would only hold up the sound, 64 kB being a second at 64 kB/s.
    stream->want(qMax<qint64>(0, target - seekLeadBytes));
    stream->interruptWaitingRead();
    return false;
}

bool PlaybackEngine::restHasArrived() const
{
    const std::shared_ptr<AudioStream> &stream = m_current.stream;
    if (!stream || stream->isWhole())
        return true;
    const qint64 size = stream->totalSize();
    if (size <= 0 || m_duration <= 0)
        return false;
    // As a constant-rate file lays the bytes out. The bytes the sound plays from on arrived in one run from where the
    // seek read, so a place a little off still lies in that run or, more cautiously, before it.
    const qint64 playing = qBound<qint64>(0, qint64(double(position()) / double(m_duration) * double(size)), size);
    return stream->runFrom(playing) >= size - playing;
}

void PlaybackEngine::setVolume(float level)
{
    m_volume = qBound(0.0f, level, 1.0f);
    applyVolume();
}

void PlaybackEngine::setFadeLevel(float level)
{
    level = qBound(0.0f, level, 1.0f);
    if (level == m_fade)
        return;
    m_fade = level;
    applyVolume();
}

void PlaybackEngine::applyVolume()
{
    // mpv's volume is cubic: 100 * cbrt(factor) gives the factor.
    setDouble("volume", 100.0 * std::cbrt(double(m_volume) * double(m_fade)));
}

void PlaybackEngine::setMuted(bool muted)
{
    m_muted = muted;
    setFlag("mute", muted);
}

void PlaybackEngine::setPlaybackRate(double rate)
{
    if (!acceptsPlaybackRate(rate))
        return;
    m_rate = rate;
    setDouble("speed", rate);
}

void PlaybackEngine::setAudioFilters(const QByteArray &filters)
{
    if (filters == m_audioFilters)
        return;
    m_audioFilters = filters;
    applyAudioFilters();
}

void PlaybackEngine::setPitchFilterKept(bool kept)
{
    if (kept == m_pitchFilterKept)
        return;
    m_pitchFilterKept = kept;
    applyAudioFilters();
}

// A filter of the chain that can change the speed takes it over from mpv's own, so the last one keeps the pitch.
void PlaybackEngine::applyAudioFilters()
{
    QByteArray chain = m_audioFilters;
    if (m_pitchFilterKept)
        chain += QByteArray(chain.isEmpty() ? "" : ",") + "@korvel-tempo:scaletempo2";
    setString("af", chain);
}

void PlaybackEngine::sendFilterCommand(const QList<QByteArray> &words)
{
    // mpv reports an error when any filter of the chain does not know the command, also when the one it names took
    // it: the result says nothing about the sound.
    command(words);
}

void PlaybackEngine::setLoudness(const QByteArray &mode, double taggedPreampDb, double untaggedGainDb)
{
    m_replayGain = mode;
    m_replayGainPreampDb = taggedPreampDb;
    m_untaggedGainDb = untaggedGainDb;
    sendLoudness();
}

void PlaybackEngine::sendLoudness()
{
    setString("replaygain", m_replayGain);
    setDouble("replaygain-preamp", m_replayGainPreampDb);
    // mpv applies this to every song without tags, whatever the mode.
    setDouble("replaygain-fallback", m_replayGain == "no" ? 0.0 : m_untaggedGainDb);
}

void PlaybackEngine::setGapless(bool gapless)
{
    if (gapless == m_gapless)
        return;
    m_gapless = gapless;
    setString("gapless-audio", gapless ? "weak" : "no");
    if (!gapless)
        clearNext();
}

bool PlaybackEngine::acceptsPlaybackRate(double rate) const
{
    return rate >= slowestRate && rate <= fastestRate;
}

void PlaybackEngine::setOutput(const QString &name)
{
    m_chosenOutput = name == QLatin1String("auto") ? QString() : name;
    m_outputInUse.clear();
    followOutputs(m_outputs);
}

// The chosen output while it is there, else the system's default. One that went away while in use is left at once.
void PlaybackEngine::followOutputs(const QList<Output> &outputs)
{
    const bool chosenThere = !m_chosenOutput.isEmpty()
        && std::any_of(outputs.cbegin(), outputs.cend(), [this](const Output &o) { return o.name == m_chosenOutput; });
    const QString wanted = chosenThere ? m_chosenOutput : QStringLiteral("auto");
    bool vanished = false;
    for (const Output &output : std::as_const(m_outputs)) {
        if (!outputs.contains(output))
            vanished = true;
    }
    m_outputs = outputs;
    if (wanted != m_outputInUse) {
        if (!m_outputInUse.isEmpty())
            qCDebug(lcPlayback) << "音频输出:" << wanted;
        m_outputInUse = wanted;
        setString("audio-device", wanted.toUtf8()); // mpv opens its output again on the new device
    } else if (vanished && wanted == QLatin1String("auto") && m_fileLoaded) {
        command({ "ao-reload" }); // the default may have been the one that went
    }
    if (m_waitsForOutput)
        retryOutput();
}

void PlaybackEngine::retryOutput()
{
    if (!m_waitsForOutput || !hasSource())
        return;
    load(qMax(m_position, m_pendingSeek));
}

void PlaybackEngine::setBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    if (buffering)
        qCDebug(lcPlayback) << "缓冲中，等待更多数据:" << m_current.name.toString(QUrl::RemoveQuery);
    Q_EMIT bufferingChanged(buffering);
}

void PlaybackEngine::updateBuffering()
{
    setBuffering(hasSource() && !m_ended && (m_seekBuffering || (m_pausedForCache && m_wantsToPlay)));
}

// Where a broken download left a hole, the decoder stamps the last broken packet with a time far beyond it: no
// position past the hole is real.
qint64 PlaybackEngine::playableUpTo() const
{
    const std::shared_ptr<AudioStream> &stream = m_current.stream;
    if (!stream || m_duration <= 0 || !stream->hasEnded() || stream->totalSize() <= 0 || stream->isWhole())
        return std::numeric_limits<qint64>::max();
    return qint64(double(stream->firstGap()) / double(stream->totalSize()) * double(m_duration));
}

// mpv's time-pos is where the sound stood at its last pass of filling the output, which may be some tens of
// milliseconds ago; audio-pts is worked out from the output's delay when it is asked for. While the sound moves the
// position comes from the latter, as of the moment it was asked.
void PlaybackEngine::askPosition()
{
    if (!m_mpv || m_positionAsked)
        return;
    m_positionAsked = true;
    m_positionAskedNs = m_clock.nsecsElapsed();
    m_lib->mpv_get_property_async(m_mpv, replyData(m_current.id, ReplyPosition), "audio-pts", MPV_FORMAT_DOUBLE);
}

void PlaybackEngine::setPositionFromMpv(double seconds, qint64 atNs)
{
    // While the next song waits behind the end of this one in the output, mpv counts its position below zero (and
    // reads zero before it has any sound of it).
    if (m_advancePending && seconds <= 0) {
        if (seconds < 0 && m_duration > 0)
            m_position = qMin(qMax(m_position, m_duration + qint64(std::llround(seconds * 1000.0))), playableUpTo());
        m_positionAtNs = atNs;
        Q_EMIT positionChanged(m_position);
        // The next song's sound starts as this reaches zero: asked again then, the change comes with the sound
        // rather than with the next regular report.
        const qint64 dueMs = seconds < 0
            ? qint64(-seconds * 1000.0 / m_rate) - (m_clock.nsecsElapsed() - atNs) / 1000000
            : advanceRecheckMs;
        if (dueMs < positionIntervalMs)
            m_advanceTimer.start(int(qMax<qint64>(advanceRecheckMs, dueMs + 1)));
        return;
    }
    if (m_advancePending) {
        completeAdvance();
        if (m_playingEntry != m_current.entryId)
            return;
    }
    if (!m_fileLoaded || m_seeking || m_pendingSeek >= 0 || m_playingEntry != m_current.entryId)
        return;
    // Paused after a seek, mpv counts the sound it holds ready against the position, which then reads up to a
    // tenth of a second early; the seek's target is where the sound starts.
    if (m_heldPosition && !m_wantsToPlay)
        return;
    m_heldPosition = false;
    m_position = qMin(qMax<qint64>(0, qint64(std::llround(seconds * 1000.0))), playableUpTo());
    m_positionAtNs = atNs;
    Q_EMIT positionChanged(m_position);
}

void PlaybackEngine::handlePlayerError(quint64 sourceId, Error error, const QString &errorString)
{
    if (sourceId != m_current.id || !hasSource())
        return;
    Q_EMIT failed(error, errorString);
}

void PlaybackEngine::drainEvents()
{
    if (!m_mpv)
        return;
    for (;;) {
        const mpv_event *event = m_lib->mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    updatePositionTimer();
}

void PlaybackEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY: {
        const quint64 kind = event.reply_userdata % replyKinds;
        const quint64 id = event.reply_userdata / replyKinds;
        if (kind != ReplyLoad && kind != ReplyAppend)
            break;
        const auto *reply = static_cast<const mpv_event_command *>(event.data);
        qint64 entry = -1;
        if (event.error >= 0 && reply->result.format == MPV_FORMAT_NODE_MAP) {
            for (int i = 0; i < reply->result.u.list->num; ++i) {
                if (qstrcmp(reply->result.u.list->keys[i], "playlist_entry_id") == 0)
                    entry = reply->result.u.list->values[i].u.int64;
            }
        }
        if (kind == ReplyLoad && id == m_current.id) {
            m_current.entryId = entry;
            if (entry >= 0)
                appendNext();
        } else if (kind == ReplyAppend && id == m_next.id) {
            m_next.entryId = entry;
        } else if (kind == ReplyAppend && entry >= 0) {
            // A next song forgotten before mpv had it: it must not play after the current one.
            command({ "playlist-remove", QByteArray::number(1) });
        }
        break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.error >= 0 && event.reply_userdata % replyKinds == ReplyDuration) {
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            if (property->format == MPV_FORMAT_DOUBLE)
                takeDuration(event.reply_userdata / replyKinds, *static_cast<const double *>(property->data));
        } else if (event.reply_userdata % replyKinds == ReplyPosition) {
            m_positionAsked = false;
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            if (event.error >= 0 && event.reply_userdata == replyData(m_current.id, ReplyPosition)
                && property->format == MPV_FORMAT_DOUBLE)
                setPositionFromMpv(*static_cast<const double *>(property->data), m_positionAskedNs);
        }
        break;
    case MPV_EVENT_START_FILE:
        handleStartFile(static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        handleEndFile(end->playlist_entry_id, end->reason, end->error);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // mpv tells of a length only when it differs from the one before: asked, it answers for this file.
        if (m_advancePending || (m_playingEntry >= 0 && m_playingEntry == m_current.entryId)) {
            const quint64 id = m_advancePending ? m_next.id : m_current.id;
            m_lib->mpv_get_property_async(m_mpv, replyData(id, ReplyDuration), "duration", MPV_FORMAT_DOUBLE);
        }
        if (m_advancePending)
            m_nextLoaded = true;
        else if (m_playingEntry >= 0 && m_playingEntry == m_current.entryId) {
            m_fileLoaded = true;
            Q_EMIT loaded();
            applyPendingSeek();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_playingEntry == m_current.entryId && m_fileLoaded) {
            m_seeking = false;
            m_seekBuffering = false;
            updateBuffering();
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        handleProperty(event.reply_userdata, property->data, property->format);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        if (qstrcmp(message->prefix, "autoaspeed") == 0
            && (qstrncmp(message->text, "adding", 6) == 0 || qstrncmp(message->text, "removing", 8) == 0))
            ++m_speedFilterChanges;
        if (message->log_level <= MPV_LOG_LEVEL_WARN)
            qCDebug(lcPlayback).noquote() << "mpv" << message->prefix << QByteArray(message->text).trimmed();
        break;
    }
    default:
        break;
    }
}

void PlaybackEngine::takeDuration(quint64 sourceId, double seconds)
{
    const qint64 duration = qint64(std::llround(seconds * 1000.0));
    if (duration <= 0)
        return;
    if (m_advancePending && sourceId == m_next.id) {
        m_nextDuration = duration;
    } else if (!m_advancePending && sourceId == m_current.id && duration != m_duration) {
        m_duration = duration;
        Q_EMIT durationChanged(duration);
        applyPendingSeek();
    }
}

void PlaybackEngine::handleStartFile(qint64 entryId)
{
    m_playingEntry = entryId;
    m_advancePending = entryId > 0 && entryId == m_next.entryId;
    m_endedIntoNext = false;
    m_nextLoaded = false;
    m_nextDuration = 0;
}

// The next song's sound has begun (the one before it played out of the output's buffer until now): it is the current
// source from here on, and the one before it is let go of.
void PlaybackEngine::completeAdvance()
{
    m_advancePending = false;
    const quint64 nextId = m_next.id;
    Q_EMIT ended();
    if (m_next.id != nextId || m_next.entryId <= 0)
        return; // whoever heard of the end chose another source meanwhile
    leaveSource(m_current);
    m_current = std::exchange(m_next, Source());
    command({ "playlist-remove", QByteArray::number(0) }); // the finished song, before the current one
    startFromTheBeginning();
    m_fileLoaded = m_nextLoaded;
    // mpv reports a length only when it differs from the one before: no report, the same length.
    m_duration = m_nextDuration > 0 ? m_nextDuration : m_observedDuration;
    Q_EMIT advanced();
    Q_EMIT durationChanged(m_duration);
    if (m_fileLoaded)
        Q_EMIT loaded();
}

void PlaybackEngine::handleEndFile(qint64 entryId, int reason, int error)
{
    if (entryId == m_next.entryId && entryId > 0 && reason == MPV_END_FILE_REASON_ERROR) {
        // The next song cannot be opened ahead: it starts as any song does after the end.
        clearNext();
        return;
    }
    if (entryId != m_current.entryId || entryId < 0)
        return;
    // The next song follows without a gap: this one ends when that one's sound starts.
    if (reason == MPV_END_FILE_REASON_EOF && m_next.entryId > 0) {
        m_endedIntoNext = true;
        return;
    }
    if (reason == MPV_END_FILE_REASON_EOF) {
        m_ended = true;
        updateBuffering();
        Q_EMIT ended();
        return;
    }
    if (reason != MPV_END_FILE_REASON_ERROR)
        return;
    m_fileLoaded = false;
    if (error == MPV_ERROR_AO_INIT_FAILED) {
        // Not the song's fault: it waits, paused, until an output is there.
        const bool first = !m_waitsForOutput;
        m_waitsForOutput = true;
        m_resumeWhenOutput = m_resumeWhenOutput || m_wantsToPlay;
        m_wantsToPlay = false;
        if (m_resumeWhenOutput && !m_outputRetryTimer.isActive())
            m_outputRetryTimer.start();
        if (first) {
            qCWarning(lcPlayback) << "没有可用的音频输出设备，等待设备后再播放";
            Q_EMIT outputUnavailable();
        }
        return;
    }
    const QString text = QString::fromUtf8(m_lib->mpv_error_string(error));
    handlePlayerError(m_current.id, errorFor(error), text);
}

void PlaybackEngine::handleProperty(quint64 userdata, const void *data, int format)
{
    const auto flag = [&] { return format == MPV_FORMAT_FLAG && *static_cast<const int *>(data) != 0; };
    switch (userdata) {
    case ObservedTimePos:
        if (format != MPV_FORMAT_DOUBLE)
            break;
        if (isPlaying())
            askPosition();
        else
            setPositionFromMpv(*static_cast<const double *>(data), m_clock.nsecsElapsed());
        break;
    case ObservedDuration: {
        const qint64 duration
            = format == MPV_FORMAT_DOUBLE ? qint64(std::llround(*static_cast<const double *>(data) * 1000.0)) : 0;
        m_observedDuration = duration;
        if (m_advancePending) {
            m_nextDuration = qMax(m_nextDuration, duration);
            break;
        }
        if (m_playingEntry != m_current.entryId || m_current.entryId < 0)
            break;
        if (duration > 0 && duration != m_duration) {
            m_duration = duration;
            Q_EMIT durationChanged(duration);
            applyPendingSeek();
        }
        break;
    }
    case ObservedPause:
        m_mpvPaused = flag();
        // Where the sound stopped, exactly, rather than mpv's last pass of filling the output.
        if (m_mpvPaused)
            askPosition();
        break;
    case ObservedPausedForCache:
        m_pausedForCache = flag();
        updateBuffering();
        break;
    case ObservedCoreIdle: {
        const bool idle = flag();
        // The sound moves on from here: the time it stood still is no part of the carry past the last report.
        if (m_coreIdle && !idle)
            m_positionAtNs = m_clock.nsecsElapsed();
        m_coreIdle = idle;
        break;
    }
    case ObservedSeeking:
        break;
    case ObservedCurrentOutput:
        // An output is open for the song: one that waited for it plays now, if the user wanted it to.
        if (format == MPV_FORMAT_STRING && m_waitsForOutput && hasSource()) {
            m_waitsForOutput = false;
            m_outputRetryTimer.stop();
            if (std::exchange(m_resumeWhenOutput, false)) {
                m_wantsToPlay = true;
                applyPause();
                Q_EMIT outputStarted();
            }
        }
        break;
    case ObservedDevices:
        if (format == MPV_FORMAT_NODE) {
            const QList<Output> outputs = outputsFrom(*static_cast<const mpv_node *>(data));
            const bool changed = outputs != m_outputs;
            followOutputs(outputs);
            if (changed)
                Q_EMIT outputsChanged();
        }
        break;
    default:
        break;
    }
}

void PlaybackEngine::command(const QList<QByteArray> &args, quint64 userdata)
{
    if (!m_mpv)
        return;
    QVarLengthArray<const char *, 8> argv;
    for (const QByteArray &arg : args)
        argv.append(arg.constData());
    argv.append(nullptr);
    m_lib->mpv_command_async(m_mpv, userdata, argv.data());
}

void PlaybackEngine::setFlag(const char *name, bool value)
{
    if (!m_mpv)
        return;
    int flag = value ? 1 : 0;
    m_lib->mpv_set_property_async(m_mpv, ReplyOther, name, MPV_FORMAT_FLAG, &flag);
}

void PlaybackEngine::setDouble(const char *name, double value)
{
    if (m_mpv)
        m_lib->mpv_set_property_async(m_mpv, ReplyOther, name, MPV_FORMAT_DOUBLE, &value);
}

void PlaybackEngine::setString(const char *name, const QByteArray &value)
{
    if (!m_mpv)
        return;
    const char *text = value.constData();
    m_lib->mpv_set_property_async(m_mpv, ReplyOther, name, MPV_FORMAT_STRING, &text);
}
