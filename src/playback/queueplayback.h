// Takes a row of the queue that plays to sound: the song's cached copy, or its play URL fetched and its download
// streamed into the engine. It shows the chosen song at once, moves on at a song's end (without a gap where the
// next song is ready, see GaplessNext), and retries or skips a song the player or its download fails on. In a room
// it only reports the player's failures: the room's songs start elsewhere.
#pragma once

#include "gaplessnext.h"
#include "playerparts.h"

#include "queue/songfetcher.h"
#include "queue/songinfo.h"

#include "player/audiocachedownload.h"
#include "player/playbackengine.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ListenTally;
class PlayQueue;

class QueuePlayback : public QObject
{
    Q_OBJECT

public:
    QueuePlayback(const PlayerParts &parts, ListenTally &tally, QObject *parent = nullptr);

    // Plays the row of the queue that plays; a row that is not there is logged and left.
    void playRow(int row);
    void playSong(const QString &songhash);
    // The row becomes current, loaded paused at its start.
    void loadRowPaused(int row);
    // The play button of the song loaded: pauses what plays, plays what is paused.
    void playPause();
    void setPaused(bool paused);
    // Plays on from this fraction of the song; a paused song starts playing there.
    void seekToFraction(float fraction);
    // Moves within the song; the play state stays as it is.
    void seekToPercent(double fraction);

    // The song's start is shown, its sound has not come yet, or the player waits for more of its download.
    bool isBuffering() const;
    // Whatever played before is no longer the song to be heard: its download keeps filling the cache, but neither
    // it nor a pending restore may touch the player again.
    void leave();
    // The queue changed: the next song kept ready may no longer be the next one.
    void forgetPreparedNext() { m_next.forget(); }
    // No song any more: the player lets go of its source and the bar shows nothing playing.
    void stop();
    // The current song left the queue: the following one takes its place, playing or loaded paused as the removed
    // one was; with none following, playback stops.
    void replaceRemovedSong(int following, bool wasPlaying);
    // Set (by the sleep timer), the user's queue stops at the end of the song that plays, whatever the play mode:
    // nothing follows without a gap, and the song of the play order that would have followed waits, paused at its
    // start (after the last song of 顺序播放 that song stays, at its end). heldAtSongEnd tells of it.
    void setStopsAtSongEnd(bool stops);

Q_SIGNALS:
    void currentIndexChanged(int row);
    void currentSongChanged();
    void bufferingChanged();
    // Something the user should know about playback, as a plain text for the notice toast.
    void playbackNotice(const QString &text);
    // The song before was left (see leave()).
    void left();
    // In a room the player could not play the room's song.
    void roomSongFailed();
    // The song came to its end while setStopsAtSongEnd held: the player has paused.
    void heldAtSongEnd();
    // A song of the queue has become the song playing: chosen and started, or followed on without a gap.
    void startedPlaying(const SongInfo &song);

private:
    // How a song whose audio is downloaded starts once enough of it has arrived.
    enum class StreamStart { Play, Paused };

    PlayQueue &queue();
    const SongInfo *currentSong() const;
    void setCurrentRow(int row);
    // From startMs into the song where it is given (a song held until played plays on from its place), else its start.
    void playSongAt(int row, qint64 startMs = -1);
    // The song the engine holds without its audio (the last run's, see PlaybackRestore) is to sound now.
    void playHeldSong();
    bool playCachedCopy(const SongInfo &song, int row, qint64 startMs);
    void playFromCacheFile(const QString &path, const SongInfo &song, qint64 startMs = -1);
    void startSongWithUrl(int row, SongFetcher::Ticket ticket, qint64 startMs);
    void startPlayback(const SongInfo &song, qint64 startMs);
    bool streamSong(const SongInfo &song, StreamStart start);
    void startFromStream(AudioCacheDownload *download, const SongInfo &song, StreamStart start);
    void failStartedSong(const SongInfo &song, const QString &reason);
    void skipFailedSong();
    void announcePlaying(const SongInfo &song, bool playing);
    // The song the user chose shows at once (title, singer, cover, colour), buffering, while its first part arrives.
    void showStartingSong(const SongInfo &song);
    void setStartPending(bool pending);
    void handleEndOfMedia();
    void holdAtSongEnd();
    void stayAtTheEnd();
    bool endedBecauseTheDownloadFailed();
    void takeOver(int row);
    void scheduleNextSong();
    bool choiceAwaitsItsUrl() const;
    void updateProgress(qint64 position);
    void handlePlayerError(PlaybackEngine::Error error, const QString &errorString);
    bool downloadCachedCopyAgain(const SongInfo &song);
    void dropRejectedDownload(const SongInfo &song);
    void retryCurrentSong();

    const PlayerParts m_parts;
    ListenTally &m_tally;

    bool m_startPending = false; // the current song shows, its sound has not started yet
    qint64 m_lastPosition = 0;
    // The longest the decoder has said the current song lasts (its container's header, or what mpv found).
    qint64 m_decoderDuration = 0;
    qint64 m_streamStartPosition = -1; // where a retried stream plays on from
    GaplessNext m_next;
    bool m_stopsAtSongEnd = false;
    // The ticket of the song chosen last while its play URL is asked for; 0 when none is.
    SongFetcher::Ticket m_urlAwaited = 0;

    bool m_isRecovering = false;
    int m_retryCount = 0;
    // Songs that failed one after the other; once every song of the queue has, playback stops.
    int m_failedInARow = 0;
    // Cached copies the decoder rejected and that were downloaded again in this run.
    QStringList m_cachedCopiesReplaced;
};
