// The local player following a listen-together room: the room's song list mirrored into the room queue, the room's
// song started where and when the room plays it, pause, resume and seeks followed, and, for a room that sends its play
// clock, the member kept within a few milliseconds of the room by speed and, far off, by a seek. It takes the room's
// parsed events (from the room session, wired above) and the player and the room queue below it; what it needs of
// the playback layer above (opening a source, the shown song and lyric, fetching a song's URL) it asks of its
// TogetherHost.
#pragma once

#include "clockoffset.h"
#include "driftcorrector.h"
#include "roomprotocol.h"
#include "roomsync.h"
#include "togetherplayback.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class PlaybackEngine;
class PlayQueue;

class RoomPlayback : public QObject
{
    Q_OBJECT

public:
    // A room song the local player cannot play is asked for again after this pause, a few times at most.
    static constexpr int songRetryDelayMs = 1000;
    static constexpr int maxSongRetries = 3;
    // With a room that sends its play clock: how often the player is compared with the room, and the heartbeats
    // that measure the clock offset, quickly after the first timed state and then now and then.
    static constexpr int syncCheckMs = 100;
    static constexpr int clockProbeMs = 250;
    static constexpr int clockProbesAtStart = 8;
    static constexpr int clockRefreshMs = 10000;
    // A paused member further than this from the room's position is moved there.
    static constexpr qint64 holdToleranceMs = 10;
    // A member that is to play with a room already playing loads the song paused; once it could play, it moves to
    // where the room will be this much later and starts then. How often it looks whether it could play.
    static constexpr int readyStartLeadMs = 150;
    static constexpr int readyPollMs = 10;

    RoomPlayback(TogetherHost &host, PlaybackEngine &player, PlayQueue &roomQueue, QObject *parent = nullptr);

    // The room session's events.
    void roomJoined();
    void roomLeft();
    void followSong(const RoomProtocol::SongInfo &song);
    void followProgress(const RoomProtocol::PlayProgress &progress);
    // The room's song list; gives the current row, which keeps its song.
    int mirrorSongList(const QJsonArray &list) { return m_together.sync(list); }
    // A heartbeat sent at sentMs (local clock), answered with the server's time, received at receivedMs.
    void takeClockSample(qint64 sentMs, qint64 serverMs, qint64 receivedMs);

    // The player's side of together mode: it begins and ends with the queue the player shows.
    void enter() { m_together.enter(); }
    void leave() { m_together.leave(); }
    // Starts a room song from its start, or from the fraction set before.
    void setSeekFraction(double fraction) { m_together.setSeekFraction(fraction); }
    void playSong(const SongInfo &song) { m_together.play(song); }
    void setRoomPlaying(bool playing) { m_together.setRoomPlaying(playing); }
    // The player could not play the room's song: it waits, paused, and asks the room for its song again.
    void playerFailed();

    // The hash of the room song this member last started.
    QString currentSongHash() const { return m_currentSongHash; }
    bool hasClockEstimate() const { return m_clockOffset.hasEstimate(); }
    qint64 clockOffsetMs() const { return m_clockOffset.offsetMs(); }
    // The room's position now, when the room sends its play clock; -1 otherwise.
    qint64 expectedRoomPositionMs() const;
    // The player ahead of the room (negative: behind) while it follows the room's clock; 0 otherwise.
    qint64 playerOffsetMs() const;
    // Seeks made to follow the room, and the speed the player plays at to make up a small drift.
    int driftCorrections() const { return m_corrector.seeks(); }
    double correctionRate() const { return m_corrector.rate(); }

Q_SIGNALS:
    // The room is to name its current song (again).
    void currentSongWanted();
    // A heartbeat is to go out now, whose answer measures the clock offset.
    void clockProbeWanted();

private:
    void startNewSong(const RoomProtocol::SongInfo &song);
    void followSameSong(const RoomProtocol::SongInfo &song);
    void startSong(const RoomProtocol::SongInfo &song, double fraction, bool playing);
    void pauseWithRoom(const RoomProtocol::RoomTiming &timing);
    void correctDrift(double roomFraction, qint64 lengthMs);
    bool takeTiming(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing);
    double startFromRoomClock(const RoomProtocol::RoomTiming &timing, const QString &duration);
    void playOnWithRoomClock();
    void stopPendingStart();
    // A start the room announced ahead: the player waits, paused at the room's position, until then.
    bool waitForAnnouncedStart();
    void startAnnounced();
    // The room plays and the member is to join in: paused until the player could play, then started together.
    void startWhenReady();
    void startIfReady();
    bool playerReady() const;
    bool playerPlays() const;
    bool playerFollows();
    double playerFraction() const;
    void moveWhilePaused(qint64 positionMs);
    void seekPlayer(qint64 positionMs);
    void checkDrift();
    void applyCorrectionRate(double rate);
    qint64 serverNow() const;
    void sendClockProbe();

    PlaybackEngine &m_player;
    TogetherPlayback m_together;
    bool m_inRoom = false;
    QString m_currentSongHash;
    QTimer m_songRetry;
    QString m_failedSongHash;
    int m_songFailures = 0;
    ClockOffset m_clockOffset;
    // Until a heartbeat has come back: the least delay the timed states themselves allow.
    std::optional<qint64> m_arrivalOffsetMs;
    RoomSync m_sync;
    DriftCorrector m_corrector;
    QTimer m_syncCheck;
    QTimer m_clockProbe;
    QTimer m_announcedStart;
    QTimer m_readyPoll;
    int m_probesLeft = 0;
    QElapsedTimer m_monotonic;
    std::optional<qint64> m_playingSinceMs;
    // When the song now loading was asked for from the room's clock.
    std::optional<qint64> m_songRequestedMs;
};
