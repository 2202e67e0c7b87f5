#include "roomplayback.h"

#include "player/playbackengine.h"
#include "queue/playqueue.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcRoomPlayback, "korvel.together")

// The room and the local player may differ by this much before the player is moved.
constexpr double driftToleranceMs = 3000;
// Song information early in a song restarts it only when the room is behind the local player by more than this:
// then the room has started the song over.
constexpr double restartBehindMs = 3000;
constexpr double startOverFraction = 0.05;

} // namespace

RoomPlayback::RoomPlayback(TogetherHost &host, PlaybackEngine &player, PlayQueue &roomQueue, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_together(host, roomQueue)
{
    m_songRetry.setSingleShot(true);
    m_songRetry.setInterval(songRetryDelayMs);
    connect(&m_songRetry, &QTimer::timeout, this, [this] {
        if (m_inRoom)
            Q_EMIT currentSongWanted();
    });
    m_monotonic.start();
    m_syncCheck.setInterval(syncCheckMs);
    m_syncCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_syncCheck, &QTimer::timeout, this, &RoomPlayback::checkDrift);
    connect(&m_clockProbe, &QTimer::timeout, this, &RoomPlayback::sendClockProbe);
    m_announcedStart.setSingleShot(true);
    m_announcedStart.setTimerType(Qt::PreciseTimer);
    connect(&m_announcedStart, &QTimer::timeout, this, &RoomPlayback::startAnnounced);
    m_readyPoll.setInterval(readyPollMs);
    connect(&m_readyPoll, &QTimer::timeout, this, &RoomPlayback::startIfReady);
}

// The first song information after joining always starts the room's song.
void RoomPlayback::roomJoined()
{
    m_inRoom = true;
    m_currentSongHash.clear();
    m_clockOffset.reset();
    m_arrivalOffsetMs.reset();
    m_sync.reset();
    m_corrector.restart();
    m_syncCheck.start();
}

void RoomPlayback::roomLeft()
{
    m_inRoom = false;
    m_songRetry.stop();
    m_syncCheck.stop();
    m_clockProbe.stop();
    stopPendingStart();
    m_corrector.restart();
    applyCorrectionRate(1.0);
    m_player.setPitchFilterKept(false);
}

void RoomPlayback::followSong(const RoomProtocol::SongInfo &song)
{
    if (!m_inRoom)
        return;
    if (song.timing.present && !takeTiming(song.songhash, song.timing, song.isPlaying))
        return;
    if (song.songhash != m_currentSongHash)
        startNewSong(song);
    else
        followSameSong(song);
}

// Someone joining a paused room waits at the room's position with the others, and so does everybody for a start the
// room has announced; joining a playing room that sends its clock, the member starts once it can. A room without the
// clock is followed as it says: playing from its fraction at once.
void RoomPlayback::startNewSong(const RoomProtocol::SongInfo &song)
{
    m_currentSongHash = song.songhash;
    stopPendingStart();
    if (!song.timing.present) {
        startSong(song, song.playedPercent > 0 ? song.playedPercent : 0, song.isPlaying);
        return;
    }
    startSong(song, startFromRoomClock(song.timing, song.duration), false);
    if (song.isPlaying && !waitForAnnouncedStart())
        startWhenReady();
}

void RoomPlayback::startSong(const RoomProtocol::SongInfo &song, double fraction, bool playing)
{
    SongInfo entry;
    entry.title = song.songname;
    entry.songhash = song.songhash;
    entry.url = song.songUrl;
    entry.singername = song.singername;
    entry.union_cover = song.coverUrl;
    entry.album_name = song.albumName;
    entry.duration = song.duration;
    m_together.play(entry, fraction, playing);
}

void RoomPlayback::followSameSong(const RoomProtocol::SongInfo &song)
{
    if (!song.isPlaying)
        return pauseWithRoom(song.timing);
    const qint64 lengthMs = RoomProtocol::songLengthMs(song.duration);
    const double local = playerFraction();
    const double lengthForRestart = lengthMs > 0 ? double(lengthMs) : double(m_player.duration());
    // Early in a song the room re-sends its information often (a join, an add); only a room that is well behind
    // the local player has started the song over.
    if (song.playedPercent < startOverFraction && (local - song.playedPercent) * lengthForRestart > restartBehindMs) {
        if (!song.timing.present)
            return startSong(song, 0, true);
        startSong(song, startFromRoomClock(song.timing, song.duration), false);
        if (!waitForAnnouncedStart())
            startWhenReady();
        return;
    }
    if (song.timing.present)
        return playOnWithRoomClock();
    setRoomPlaying(true);
    correctDrift(song.playedPercent, lengthMs);
}

// A start on its way is off; a room that sends its clock waits at one position, so that the resume starts everybody
// together. Nobody hears a paused player move, so it is put at the very position.
void RoomPlayback::pauseWithRoom(const RoomProtocol::RoomTiming &timing)
{
    stopPendingStart();
    setRoomPlaying(false);
    if (timing.present)
        moveWhilePaused(timing.positionMs);
}

void RoomPlayback::correctDrift(double roomFraction, qint64 lengthMs)
{
    if (lengthMs > 0 && double(lengthMs) * std::fabs(playerFraction() - roomFraction) > driftToleranceMs
        && m_player.duration() > 0)
        m_player.seek(qint64(double(m_player.duration()) * roomFraction));
}

void RoomPlayback::followProgress(const RoomProtocol::PlayProgress &progress)
{
    if (!m_inRoom || progress.songhash.isEmpty())
        return;
    if (progress.timing.present && !takeTiming(progress.songhash, progress.timing, progress.isPlaying))
        return;
    if (progress.songhash != m_currentSongHash) {
        Q_EMIT currentSongWanted();
        return;
    }
    if (!progress.isPlaying)
        return pauseWithRoom(progress.timing);
    if (progress.timing.present)
        return playOnWithRoomClock();
    setRoomPlaying(true);
    if (playerFraction() > 0)
        correctDrift(progress.playedPercent, m_player.duration());
}

// The local player could not play the room's song: it waits, paused, for the room to name its song again.
void RoomPlayback::playerFailed()
{
    m_together.playerFailed();
    if (!m_inRoom)
        return;
    if (m_currentSongHash != m_failedSongHash) {
        m_failedSongHash = m_currentSongHash;
        m_songFailures = 0;
    }
    if (++m_songFailures > maxSongRetries) {
        qCWarning(lcRoomPlayback) << "一起听 - 当前歌曲无法播放，等待房间切歌:" << m_currentSongHash;
        return;
    }
    m_currentSongHash.clear();
    m_songRetry.start();
}

bool RoomPlayback::takeTiming(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing)
{
    if (!m_sync.take(songhash, timing, playing))
        return false;
    // The state cannot have arrived before the server sent it: the offset is at least this.
    const qint64 arrival = timing.serverTimeMs - QDateTime::currentMSecsSinceEpoch();
    m_arrivalOffsetMs = m_arrivalOffsetMs ? qMax(*m_arrivalOffsetMs, arrival) : arrival;
    // This server tells its clock: measure the offset, quickly at first, and make up small drifts by speed with the
    // pitch filter in place throughout.
    m_player.setPitchFilterKept(true);
    if (!m_clockProbe.isActive()) {
        m_probesLeft = clockProbesAtStart;
        m_clockProbe.start(clockProbeMs);
        sendClockProbe();
    }
    return true;
}

void RoomPlayback::takeClockSample(qint64 sentMs, qint64 serverMs, qint64 receivedMs)
{
    m_clockOffset.addSample(sentMs, serverMs, receivedMs);
}

qint64 RoomPlayback::serverNow() const
{
    const qint64 local = QDateTime::currentMSecsSinceEpoch();
    if (m_clockOffset.hasEstimate())
        return m_clockOffset.serverNow(local);
    return local + m_arrivalOffsetMs.value_or(0);
}

qint64 RoomPlayback::playerOffsetMs() const
{
    if (!m_sync.hasState(m_currentSongHash) || !playerPlays())
        return 0;
    return m_player.position() - m_sync.expectedMs(serverNow());
}

qint64 RoomPlayback::expectedRoomPositionMs() const
{
    return m_sync.hasState(m_currentSongHash) ? m_sync.expectedMs(serverNow()) : -1;
}

double RoomPlayback::playerFraction() const
{
    const qint64 length = m_player.duration();
    return length > 0 ? double(m_player.position()) / double(length) : 0.0;
}

// A song started from the room's clock begins where the room will be once the player has loaded it: the fraction
// to start at.
double RoomPlayback::startFromRoomClock(const RoomProtocol::RoomTiming &timing, const QString &duration)
{
    const qint64 lengthMs = timing.durationMs > 0 ? timing.durationMs : RoomProtocol::songLengthMs(duration);
    const qint64 start = m_sync.songStartMs(serverNow());
    // Only a song that is to play at once tells how long loading takes.
    const bool playsAtOnce = m_sync.roomPlaying() && !m_sync.startsInMs(serverNow());
    m_songRequestedMs = playsAtOnce ? std::optional<qint64>(m_monotonic.elapsed()) : std::nullopt;
    m_playingSinceMs.reset();
    m_corrector.restart();
    return lengthMs > 0 && start > 0 ? double(start) / double(lengthMs) : 0.0;
}

// A member that was paused plays on from where the room is by now: the resume spent a while on its way, and the
// player a while starting.
void RoomPlayback::playOnWithRoomClock()
{
    if (waitForAnnouncedStart()) {
        moveWhilePaused(m_sync.startMs(serverNow()));
        setRoomPlaying(false);
        return;
    }
    // A start already on its way (the member waits until it could play, or for the moment it chose) goes on.
    if (m_readyPoll.isActive() || m_announcedStart.isActive())
        return;
    if (!m_player.wantsToPlay())
        return startWhenReady();
    setRoomPlaying(true);
    checkDrift();
}

void RoomPlayback::stopPendingStart()
{
    m_announcedStart.stop();
    m_readyPoll.stop();
}

bool RoomPlayback::waitForAnnouncedStart()
{
    const std::optional<qint64> startsIn = m_sync.startsInMs(serverNow());
    if (!startsIn)
        return false;
    m_announcedStart.start(int(*startsIn));
    return true;
}

// The announced moment has come: everybody plays on from the same place now. A player that could not play yet
// (still loading, buffering or seeking), or a moment that came late (a busy machine), starts once it can, from
// where the room is by then.
void RoomPlayback::startAnnounced()
{
    if (!m_inRoom || !m_sync.hasState(m_currentSongHash) || !m_sync.roomPlaying())
        return;
    const qint64 late = m_sync.expectedMs(serverNow()) - m_player.position();
    if (!playerReady() || late > DriftCorrector::toleranceMs)
        return startWhenReady();
    m_corrector.restart();
    m_playingSinceMs.reset();
    setRoomPlaying(true);
}

void RoomPlayback::startWhenReady()
{
    setRoomPlaying(false);
    m_readyPoll.start();
    startIfReady();
}

// Started at once, a member that has just loaded would be behind by however long it takes to start playing, and
// would seek again; paused at where the room will be a moment later, it starts with it.
void RoomPlayback::startIfReady()
{
    if (!m_inRoom || !m_sync.hasState(m_currentSongHash) || !m_sync.roomPlaying()) {
        m_readyPoll.stop();
        return;
    }
    if (!playerReady())
        return;
    m_readyPoll.stop();
    if (m_songRequestedMs)
        m_sync.learnLoadTime(m_monotonic.elapsed() - *std::exchange(m_songRequestedMs, std::nullopt));
    moveWhilePaused(m_sync.expectedMs(serverNow() + readyStartLeadMs) + m_sync.startLeadMs());
    m_announcedStart.start(readyStartLeadMs);
}

bool RoomPlayback::playerReady() const
{
    return m_player.hasSource() && m_player.duration() > 0 && m_player.mediaStatus() == PlaybackEngine::LoadedMedia
        && !m_player.isSeeking();
}

bool RoomPlayback::playerPlays() const
{
    return m_player.isPlaying() && !m_player.isBuffering();
}

void RoomPlayback::moveWhilePaused(qint64 positionMs)
{
    if (std::llabs(m_player.position() - positionMs) > holdToleranceMs)
        seekPlayer(positionMs);
}

void RoomPlayback::seekPlayer(qint64 positionMs)
{
    if (m_player.duration() > 0)
        m_player.seek(positionMs);
}

// The engine's position is what the sound card plays now (mpv counts the output's latency off it): compared with
// the room's, it says how far the member is off as a listener hears it.
void RoomPlayback::checkDrift()
{
    const bool following = m_sync.hasState(m_currentSongHash) && m_sync.roomPlaying() && playerFollows();
    if (!following) {
        // Paused, loading or buffering: whatever was being made up starts again from where the player is then.
        m_corrector.restart();
        applyCorrectionRate(1.0);
        return;
    }
    const qint64 room = m_sync.expectedMs(serverNow());
    const DriftCorrector::Step step
        = m_corrector.check(m_player.position() - room, room, m_monotonic.elapsed(), m_player.isBuffering());
    applyCorrectionRate(step.rate);
    if (step.seekTo)
        seekPlayer(*step.seekTo);
    m_sync.setSeekLead(m_corrector.seekLeadMs());
    m_sync.setStartLead(m_corrector.startLeadMs());
}

// Only the player's speed, not the speed the user chose: the bar shows 1.0x in a room all along.
void RoomPlayback::applyCorrectionRate(double rate)
{
    if (m_player.playbackRate() != rate)
        m_player.setPlaybackRate(rate);
}

bool RoomPlayback::playerFollows()
{
    if (!playerPlays()) {
        m_playingSinceMs.reset();
        return false;
    }
    if (!m_playingSinceMs) {
        m_playingSinceMs = m_monotonic.elapsed();
        // The sound takes a moment to get going, during which the position lags: judged once it has.
        m_corrector.started(*m_playingSinceMs);
        if (m_songRequestedMs)
            m_sync.learnLoadTime(*m_playingSinceMs - *std::exchange(m_songRequestedMs, std::nullopt));
    }
    return true;
}

void RoomPlayback::sendClockProbe()
{
    if (m_probesLeft > 0 && --m_probesLeft == 0)
        m_clockProbe.setInterval(clockRefreshMs);
    Q_EMIT clockProbeWanted();
}
