/*
 * Turns the player's state into MPRIS values and bus calls into actions of the transport and the
 * audio controls. Signals from the player collect property names in m_changed, and a zero-length
 * timer announces them together with the values of that moment. Calls that move playback pass
 * through whenRestored(), which holds them back while the last session is being restored.
 * Positions are milliseconds inside and microseconds on the bus. The constructor connects
 * everything, but nothing is announced until publish() has succeeded.
 */
#include "nowplayingmediacontroller.h"

#include "mprisadaptors.h"
#include "playback/audiocontrols.h"
#include "player/playbackengine.h"
#include "playback/playlistmanager.h"
#include "playback/transport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcMpris, "korvel.mpris")

const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// A position further than this from where steady playback would be counts as a seek.
constexpr qint64 jumpToleranceMs = 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// D-Bus object paths take only ASCII letters, digits and '_' in each element.
QString pathElement(const QString &text)
{
    // "Ab-9" becomes "Ab_9". The test for ASCII is needed because isLetterOrNumber() also accepts
    // letters such as Chinese ones, and an empty text needs the "_" because a path element may not
    // be empty.
    QString element;
    for (const QChar c : text)
        element += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    return element.isEmpty() ? QStringLiteral("_") : element;
}

const SongInfo *songAt(const QList<SongInfo> &queue, int index)
{
    // Null for an index outside the queue, including the negative one that stands for no current
    // song.
    return index >= 0 && index < queue.size() ? &queue[index] : nullptr;
}

} // namespace

NowPlayingMediaController::NowPlayingMediaController(PlaylistManager *playlist, AudioControls *audio, QObject *parent)
    : QObject(parent)
    , m_playlist(playlist)
    , m_transport(playlist->transport())
    , m_audio(audio)
    , m_bus(QString())
{
    // The adaptors must be children of this object before publish() registers it with
    // ExportAdaptors; as children they are also deleted with it.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    new MprisPropertiesAdaptor(this);
    m_announceTimer.setSingleShot(true);
    // Fires when control returns to the event loop, so the changes made in one go end up in a
    // single signal.
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, &NowPlayingMediaController::sendPropertiesChanged);

    const QStringList songProperties { QStringLiteral("Metadata"), QStringLiteral("CanSeek"), QStringLiteral("CanPlay"),
        QStringLiteral("CanPause"), QStringLiteral("PlaybackStatus") };
    const QStringList queueProperties { QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
        QStringLiteral("CanPlay"), QStringLiteral("CanPause") };
    connect(m_playlist, &PlaylistManager::currentSongChanged, this, [this, songProperties] {
        // A new song starts counting from 0; measured against the old song's position, its first
        // report would look like a seek.
        m_lastPositionMs = 0;
        m_lastPositionAt = nowMs();
        schedulePropertiesChanged(songProperties);
    });
    connect(m_playlist, &PlaylistManager::durationChanged, this, [this] {
        schedulePropertiesChanged({ QStringLiteral("Metadata"), QStringLiteral("CanSeek") });
    });
    connect(m_playlist, &PlaylistManager::isPausedChanged, this, [this] {
        if (!m_playlist->isPaused())
            m_stopped = false;
        // Restarts the clock at the change, so that time spent paused is not counted as playing:
        // after a minute's pause the expected position would otherwise be a minute ahead and the
        // next report would pass for a seek.
        m_lastPositionAt = nowMs();
        schedulePropertiesChanged({ QStringLiteral("PlaybackStatus") });
    });
    connect(m_playlist, &PlaylistManager::playlistUpdated, this,
        [this, queueProperties] { schedulePropertiesChanged(queueProperties); });
    connect(m_playlist, &PlaylistManager::playlist_typeChanged, this, [this, queueProperties] {
        schedulePropertiesChanged(queueProperties
            + QStringList { QStringLiteral("CanSeek"), QStringLiteral("Metadata"), QStringLiteral("Rate"),
                QStringLiteral("MinimumRate"), QStringLiteral("MaximumRate") });
    });
    // Next and previous follow the current song and the play mode (顺序播放 has no next after the last song).
    connect(m_transport, &Transport::changed, this,
        [this, queueProperties] { schedulePropertiesChanged(queueProperties); });
    connect(m_transport, &Transport::playModeChanged, this,
        [this] { schedulePropertiesChanged({ QStringLiteral("LoopStatus"), QStringLiteral("Shuffle") }); });
    connect(m_audio, &AudioControls::volumeChanged, this,
        [this] { schedulePropertiesChanged({ QStringLiteral("Volume") }); });
    // Muting changes Volume on the bus too, since volume() reports 0.0 while muted.
    connect(m_audio, &AudioControls::mutedChanged, this,
        [this] { schedulePropertiesChanged({ QStringLiteral("Volume") }); });
    connect(m_audio, &AudioControls::rateChanged, this, [this] {
        schedulePropertiesChanged(
            { QStringLiteral("Rate"), QStringLiteral("MinimumRate"), QStringLiteral("MaximumRate") });
    });
    connect(m_playlist->engine(), &PlaybackEngine::positionChanged, this, &NowPlayingMediaController::watchPosition);
    // Queued: the restore ends inside the player's own report that the song has loaded. A restore that never ends
    // (its song cannot be fetched) holds the calls no longer than a few seconds; carried out then, they start the
    // song afresh.
    connect(m_playlist, &PlaylistManager::lastPlaybackRestored, this, &NowPlayingMediaController::runDeferredCalls,
        Qt::QueuedConnection);
    m_deferredCallsTimer.setSingleShot(true);
    m_deferredCallsTimer.setInterval(10000);
    connect(&m_deferredCallsTimer, &QTimer::timeout, this, &NowPlayingMediaController::runDeferredCalls);
}

NowPlayingMediaController::~NowPlayingMediaController()
{
    // Without a successful publish() there is nothing of ours on the bus to take back.
    if (!m_published)
        return;
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    m_bus.unregisterService(QString::fromLatin1(serviceName));
}

void NowPlayingMediaController::setWindowActions(std::function<void()> raise, std::function<void()> quit)
{
    m_raise = std::move(raise);
    m_quit = std::move(quit);
}

QString NowPlayingMediaController::unavailableReason(const QString &fallback) const
{
    const QString message = m_bus.lastError().message();
    return message.isEmpty() ? fallback : message;
}

bool NowPlayingMediaController::publish(const QDBusConnection &bus)
{
    m_bus = bus;
    if (!m_bus.isConnected()) {
        qCInfo(lcMpris) << "MPRIS unavailable: no session bus" << m_bus.lastError().message();
        return false;
    }
    // The object comes before the name, so a client that calls as soon as the name appears finds
    // it there.
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        qCInfo(lcMpris).noquote() << "MPRIS unavailable:" << unavailableReason(QStringLiteral("the object path is in use"));
        return false;
    }
    if (!m_bus.registerService(QString::fromLatin1(serviceName))) {
        // The bus refuses a name another process owns without giving an error: say what happened.
        qCInfo(lcMpris).noquote() << "MPRIS unavailable: the name" << serviceName << "is taken by another process";
        // Undoes the first step, so a failed publish() leaves nothing registered.
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    // Names collected before this point stay in m_changed and go out with the first change after
    // it.
    m_published = true;
    return true;
}

void NowPlayingMediaController::raise()
{
    if (m_raise)
        m_raise();
}

void NowPlayingMediaController::quit()
{
    if (m_quit)
        m_quit();
}

QString NowPlayingMediaController::playbackStatus() const
{
    // m_stopped comes first because a stopped song is also a paused one and would otherwise be
    // reported as "Paused".
    if (m_stopped || m_playlist->currentIndex() < 0)
        return QStringLiteral("Stopped");
    return m_playlist->isPaused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

QString NowPlayingMediaController::trackId() const
{
    const QString hash = m_playlist->currentSongHash();
    if (m_playlist->currentIndex() < 0 || hash.isEmpty())
        return noTrack;
    return QStringLiteral("/org/korvelmusic/track/") + pathElement(hash);
}

QVariantMap NowPlayingMediaController::metadata() const
{
    const bool together = m_transport->inRoom();
    // The current index counts in the room's queue while in a room and in the player's own queue
    // otherwise, so both must be chosen together.
    const SongInfo *song
        = songAt(together ? m_playlist->togetherplaylist() : m_playlist->playlist(), m_playlist->currentIndex());
    if (!song)
        return { { QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(noTrack)) } };
    QVariantMap map {
        { QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())) },
        { QStringLiteral("xesam:title"), song->title },
        { QStringLiteral("xesam:artist"), QStringList { song->singername } },
        { QStringLiteral("xesam:album"), song->album_name },
    };
    // Milliseconds become the microseconds MPRIS expects: 215000 is sent as 215000000. A length
    // that is not above zero is left out rather than sent as 0.
    if (const qint64 length = m_playlist->playerDuration(); length > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(length * 1000));
    if (!song->union_cover.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), song->union_cover);
    return map;
}

qint64 NowPlayingMediaController::positionUs() const
{
    return m_playlist->engine()->position() * 1000;
}

double NowPlayingMediaController::volume() const
{
    return m_audio->isMuted() ? 0.0 : m_audio->volume() / 100.0;
}

void NowPlayingMediaController::setVolume(double volume)
{
    // The bus counts from 0.0 to 1.0 and the player in whole percent: 0.456 becomes 46, and 1.5 is
    // cut to 100.
    const int percent = qRound(qBound(0.0, volume, 1.0) * 100);
    m_audio->setVolume(percent);
    // Setting a volume also ends muting; otherwise volume() would go on answering 0.0 whatever was
    // set.
    m_audio->setMuted(false);
}

namespace {

struct LoopName
{
    Transport::PlayMode mode;
    const char *status;
};

// Shuffle has no row, so loopStatus() falls through to its last line for it, and setLoopStatus()
// cannot choose it.
constexpr LoopName loopNames[] = {
    { Transport::Sequential, "None" },
    { Transport::RepeatOne, "Track" },
    { Transport::Loop, "Playlist" },
};

} // namespace

QString NowPlayingMediaController::loopStatus() const
{
    const Transport::PlayMode mode = m_transport->inRoom() ? Transport::Loop : m_transport->playMode();
    for (const LoopName &name : loopNames) {
        if (name.mode == mode)
            return QString::fromLatin1(name.status);
    }
    return QStringLiteral("Playlist"); // 随机播放 goes round
}

void NowPlayingMediaController::setLoopStatus(const QString &status)
{
    for (const LoopName &name : loopNames) {
        if (status != QLatin1String(name.status))
            continue;
        // Shuffle is a play mode of its own, so setting Loop would switch it off although
        // loopStatus() already says "Playlist". "None" and "Track" do replace it.
        if (!(name.mode == Transport::Loop && shuffle()))
            m_transport->setPlayMode(name.mode);
        return;
    }
    refuseCall(QDBusError::InvalidArgs, QStringLiteral("LoopStatus is None, Track or Playlist, not ") + status);
}

bool NowPlayingMediaController::shuffle() const
{
    return !m_transport->inRoom() && m_transport->playMode() == Transport::Shuffle;
}

void NowPlayingMediaController::setShuffle(bool shuffle)
{
    // Turning shuffle off while it is not on changes nothing, so RepeatOne or Sequential is kept.
    if (shuffle)
        m_transport->setPlayMode(Transport::Shuffle);
    else if (this->shuffle())
        m_transport->setPlayMode(Transport::Loop);
}

bool NowPlayingMediaController::canGoNext() const
{
    return m_transport->canGoNext();
}

bool NowPlayingMediaController::canGoPrevious() const
{
    return m_transport->canGoPrevious();
}

bool NowPlayingMediaController::canPlay() const
{
    return m_transport->canPlay();
}

bool NowPlayingMediaController::canSeek() const
{
    return m_transport->canSeek();
}

double NowPlayingMediaController::rate() const
{
    return m_audio->rate();
}

void NowPlayingMediaController::setRate(double rate)
{
    if (rate == 0)
        pause();
    else
        m_audio->setRate(rate);
}

void NowPlayingMediaController::whenRestored(std::function<void()> call)
{
    // Bounded, whatever a client sends in the moment before the restore is over.
    constexpr qsizetype maxDeferredCalls = 32;
    if (!m_playlist->isRestoringLastPlayback()) {
        // The restore can be over while the queued runDeferredCalls() has not arrived yet; running
        // the older calls first keeps them in the order they came.
        runDeferredCalls();
        call();
        return;
    }
    // When the list is full the oldest call gives way: a 33rd drops the first and keeps the latest
    // wishes.
    if (m_deferredCalls.size() >= maxDeferredCalls)
        m_deferredCalls.removeFirst();
    m_deferredCalls.append(std::move(call));
    // Only the first held call starts the timer. Restarting it for each one would let a steady
    // stream of calls put off the time limit.
    if (!m_deferredCallsTimer.isActive())
        m_deferredCallsTimer.start();
}

void NowPlayingMediaController::runDeferredCalls()
{
    m_deferredCallsTimer.stop();
    // Each call leaves the list before it runs, so one that comes back into this method cannot be
    // run twice.
    while (!m_deferredCalls.isEmpty())
        m_deferredCalls.takeFirst()();
}

void NowPlayingMediaController::play()
{
    whenRestored([this] { m_transport->play(); });
}

void NowPlayingMediaController::pause()
{
    whenRestored([this] { m_transport->pause(); });
}

void NowPlayingMediaController::playPause()
{
    whenRestored([this] {
        // Whether the player is paused is asked when the call runs, not when it arrives, so a held
        // toggle acts on the restored state.
        if (m_playlist->isPaused())
            m_transport->play();
        else
            m_transport->pause();
    });
}

void NowPlayingMediaController::stop()
{
    whenRestored([this] { doStop(); });
}

void NowPlayingMediaController::next()
{
    whenRestored([this] { m_transport->next(); });
}

void NowPlayingMediaController::previous()
{
    whenRestored([this] { m_transport->previous(); });
}

void NowPlayingMediaController::seek(qint64 offsetUs)
{
    whenRestored([this, offsetUs] { doSeek(offsetUs); });
}

void NowPlayingMediaController::setPosition(const QString &trackId, qint64 positionUs)
{
    // The lambda keeps its own copy of the track id, because the call may run long after the
    // caller's string is gone.
    whenRestored([this, trackId, positionUs] { doSetPosition(trackId, positionUs); });
}

void NowPlayingMediaController::doStop()
{
    m_transport->pause();
    // In a room a stop is only a pause: the position is left alone and the status stays "Paused".
    if (m_transport->inRoom())
        return;
    seekTo(0);
    m_stopped = true;
    // Announced here because a player that was already paused need not report a change of its
    // paused state when it goes from "Paused" to "Stopped".
    schedulePropertiesChanged({ QStringLiteral("PlaybackStatus") });
}

void NowPlayingMediaController::doSeek(qint64 offsetUs)
{
    if (!canSeek())
        return;
    // With a song of 200000 ms at 195000, an offset of 10000000 µs gives 205000 and goes to the
    // next song; one of -200000000 gives -5000 and goes to 0.
    const qint64 target = m_playlist->engine()->position() + offsetUs / 1000;
    // Past the end is the next song, before the start is the start.
    if (target >= m_playlist->playerDuration())
        m_transport->next();
    else
        seekTo(qMax<qint64>(0, target));
}

void NowPlayingMediaController::doSetPosition(const QString &trackId, qint64 positionUs)
{
    if (!canSeek() || trackId != this->trackId())
        return;
    const qint64 target = positionUs / 1000;
    // A target outside the song is ignored, not moved to its nearest end as in doSeek(); the exact
    // end is still accepted.
    if (target < 0 || target > m_playlist->playerDuration())
        return;
    seekTo(target);
}

void NowPlayingMediaController::seekTo(qint64 positionMs)
{
    m_transport->seekTo(positionMs);
}

// Seeks come from the playing page, the player bar, the room and the bus alike; a jump of the position is what
// they have in common.
void NowPlayingMediaController::watchPosition(qint64 positionMs)
{
    const qint64 now = nowMs();
    const bool moving = !m_playlist->isPaused();
    // Where steady playback would be by now: from 10000 ms, 500 ms later at rate 2.0, that is
    // 11000. A report of 11300 is within the tolerance, while one of 60000 is announced as a seek
    // to 60000000 µs. While paused no progress is expected.
    const qint64 expected = m_lastPositionMs + (moving ? qint64(double(now - m_lastPositionAt) * m_audio->rate()) : 0);
    // Every report becomes the new starting point, so small deviations do not add up to a false
    // seek.
    m_lastPositionMs = positionMs;
    m_lastPositionAt = now;
    if (qAbs(positionMs - expected) > jumpToleranceMs)
        Q_EMIT seeked(positionMs * 1000);
}

void NowPlayingMediaController::schedulePropertiesChanged(const QStringList &properties)
{
    for (const QString &property : properties) {
        if (!m_changed.contains(property))
            m_changed << property;
    }
    if (m_published)
        m_announceTimer.start();
}

void NowPlayingMediaController::sendPropertiesChanged()
{
    MprisPlayerAdaptor *adaptor = findChild<MprisPlayerAdaptor *>();
    QVariantMap changed;
    // The list is emptied before the values are read, so a change scheduled from now on goes into
    // the next signal. Each name must be a property of MprisPlayerAdaptor, whose getters supply
    // the current values.
    for (const QString &property : std::exchange(m_changed, {}))
        changed.insert(property, adaptor->property(property.toLatin1().constData()));
    // Built by hand because Qt's adaptors do not send PropertiesChanged on their own.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The empty list stands for properties announced without a value; here each changed one
    // carries its value.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    m_bus.send(signal);
}
