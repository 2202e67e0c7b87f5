#include "sleeptimer.h"

#include "playlistmanager.h"

#include "player/playbackengine.h"
#include "player/playbacklog.h"

#include <algorithm>

namespace {

// Fade steps: 25 a second is smooth to the ear and costs nothing.
constexpr int fadeStepMs = 40;

// The level for the part of the fade that is left (1 at its start, 0 at its end). Squared, so that the loudness
// falls evenly rather than lingering near full and dropping at the end.
float fadeLevelFor(double left)
{
    const double clamped = std::clamp(left, 0.0, 1.0);
    return float(clamped * clamped);
}

QString minutesAndSeconds(qint64 ms)
{
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

SleepTimer::SleepTimer(PlaylistManager &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    // A timer of 90 minutes must not be late by the coarse timer's 5 %.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &SleepTimer::minutesUp);
    m_countdown.setSingleShot(true);
    m_countdown.setTimerType(Qt::PreciseTimer);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        Q_EMIT remainingChanged();
        if (m_state == State::Minutes)
            armCountdown();
    });
    m_fadeTimer.setInterval(fadeStepMs);
    m_fadeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_fadeTimer, &QTimer::timeout, this, &SleepTimer::fadeStep);

    connect(&m_player, &PlaylistManager::percentChanged, this, &SleepTimer::followSongEnd);
    connect(&m_player, &PlaylistManager::currentSongChanged, this, &SleepTimer::followSongEnd);
    // The listener pausing during the fade has done what the timer was about to do.
    connect(&m_player, &PlaylistManager::isPausedChanged, this, [this] {
        const PlaybackEngine *engine = m_player.engine();
        if (m_state == State::Fading && m_player.isPaused() && engine->hasSource() && !engine->wantsToPlay())
            finish();
    });
    // In a room the room decides when the music stops.
    connect(&m_player, &PlaylistManager::playlist_typeChanged, this, [this] {
        if (!isAvailable() && isActive()) {
            qCInfo(lcPlayback) << "sleep timer cancelled: joined a room";
            cancel();
        }
        Q_EMIT changed();
    });
}

bool SleepTimer::isAvailable() const
{
    return m_player.getplaylist_type() != PlaylistManager::TOGETHER;
}

QVariantList SleepTimer::choiceList() const
{
    QVariantList list;
    for (const int minutes : choices())
        list << minutes;
    return list;
}

qint64 SleepTimer::remainingMs() const
{
    switch (m_state) {
    case State::Minutes:
        return std::max<qint64>(0, m_deadline.remainingTime()) * minuteMs / m_minuteLengthMs;
    case State::SongEnd:
        return songRemainingMs();
    case State::Fading:
    case State::Off:
        break;
    }
    return 0;
}

QString SleepTimer::remainingText() const
{
    return isActive() ? minutesAndSeconds(remainingMs()) : QString();
}

void SleepTimer::setTiming(qint64 minuteLengthMs, qint64 fadeLengthMs)
{
    m_minuteLengthMs = std::max<qint64>(1, minuteLengthMs);
    m_fadeLengthMs = std::max<qint64>(1, fadeLengthMs);
}

void SleepTimer::start(int minutes)
{
    if (!isAvailable() || minutes < 1 || minutes > 24 * 60)
        return;
    stopTimers();
    restoreLevel();
    m_minutes = minutes;
    m_deadline.start(int(qint64(minutes) * m_minuteLengthMs));
    armCountdown();
    qCInfo(lcPlayback) << "sleep timer set:" << minutes << "minutes";
    setState(State::Minutes);
    Q_EMIT remainingChanged();
}

void SleepTimer::startUntilSongEnd()
{
    if (!isAvailable())
        return;
    stopTimers();
    m_minutes = 0;
    qCInfo(lcPlayback) << "sleep timer set: at the end of the song";
    setState(State::SongEnd);
    followSongEnd();
    Q_EMIT remainingChanged();
}

void SleepTimer::cancel()
{
    if (!isActive())
        return;
    stopTimers();
    restoreLevel();
    qCInfo(lcPlayback) << "sleep timer cancelled";
    setState(State::Off);
    Q_EMIT remainingChanged();
}

void SleepTimer::stopTimers()
{
    m_deadline.stop();
    m_countdown.stop();
    m_fadeTimer.stop();
}

// The countdown steps when the whole second it shows changes (it shows the seconds left rounded up).
void SleepTimer::armCountdown()
{
    const qint64 intoSecond = remainingMs() % 1000;
    const qint64 shownMs = intoSecond > 0 ? intoSecond : 1000;
    m_countdown.start(int(std::max<qint64>(1, shownMs * m_minuteLengthMs / minuteMs)));
}

void SleepTimer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void SleepTimer::minutesUp()
{
    m_countdown.stop();
    if (m_player.isPaused()) {
        finish(); // nothing sounds that could fade
        return;
    }
    qCInfo(lcPlayback) << "sleep timer: fading out";
    setState(State::Fading);
    Q_EMIT remainingChanged();
    m_fadeClock.start();
    m_fadeTimer.start();
}

void SleepTimer::fadeStep()
{
    const double left = 1.0 - double(m_fadeClock.elapsed()) / double(m_fadeLengthMs);
    m_player.engine()->setFadeLevel(fadeLevelFor(left));
    if (left > 0)
        return;
    m_fadeTimer.stop();
    m_player.setPaused(true);
    finish();
}

// The song's last seconds fade by where the song stands, so that a seek back out of them, or another song, sounds
// at full level again.
void SleepTimer::followSongEnd()
{
    if (m_state != State::SongEnd)
        return;
    const qint64 left = songRemainingMs();
    m_player.engine()->setFadeLevel(left > 0 ? fadeLevelFor(double(left) / double(m_fadeLengthMs)) : 1.0f);
    Q_EMIT remainingChanged();
}

qint64 SleepTimer::songRemainingMs() const
{
    const PlaybackEngine *engine = m_player.engine();
    const qint64 duration = engine->duration();
    return duration > 0 ? std::max<qint64>(0, duration - engine->position()) : 0;
}

void SleepTimer::songEndReached()
{
    if (m_state == State::SongEnd)
        finish();
}

void SleepTimer::finish()
{
    if (m_state == State::Off)
        return;
    stopTimers();
    setState(State::Off);
    // Paused now: the next play sounds at the listener's volume.
    restoreLevel();
    m_player.savePlaylistToCache();
    qCInfo(lcPlayback) << "sleep timer: paused";
    Q_EMIT remainingChanged();
    Q_EMIT fired();
}

void SleepTimer::restoreLevel()
{
    m_player.engine()->setFadeLevel(1.0f);
}
