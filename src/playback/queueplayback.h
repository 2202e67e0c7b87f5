// Takes a row of the queue that plays to sound: the song's cached copy, or its play URL fetched and its download
// streamed into the engine. It shows the chosen song at once, keeps the next song of the play order ready for a
// change without a gap, moves on at a song's end, retries or skips a song the player or its download fails on, and
// puts the song of the last run back, paused where it was. In a room it only reports the player's failures: the
// room's songs start elsewhere.
#pragma once

#include "queue/songfetcher.h"
#include "queue/songinfo.h"

#include "player/audiocachedownload.h"
#include "player/playbackengine.h"

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class ListenTally;
class NowPlaying;
class PlayProgress;
class PlayQueue;
class PlayQueues;
class SongStreamer;

class QueuePlayback : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        PlaybackEngine &engine;
        PlayQueues &queues;
        SongFetcher &fetcher;
        SongStreamer &streamer;
        PlayProgress &progress;
        NowPlaying &nowPlaying;
        ListenTally &tally;
    };
    explicit QueuePlayback(const Parts &parts, QObject *parent = nullptr);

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

    // The song restored with the queue waits to be put back at this fraction of it.
    void setPendingRestore(float fraction) { m_restorePercent = fraction; }
    void restoreLastPlayback();
    bool isRestoringLastPlayback() const { return m_restorePercent >= 0 || bool(m_restoreConnection); }

    // The song's start is shown, its sound has not come yet, or the player waits for more of its download.
    bool isBuffering() const;
    // Whatever played before is no longer the song to be heard: its download keeps filling the cache, but neither
    // it nor a pending restore may touch the player again.
    void leave();
    // The queue changed: the next song kept ready may no longer be the next one.
    void forgetPreparedNext();

Q_SIGNALS:
    void currentIndexChanged(int row);
    void currentSongChanged();
    void bufferingChanged();
    // Something the user should know about playback, as a plain text for the notice toast.
    void playbackNotice(const QString &text);
    void lastPlaybackRestored();
    // In a room the player could not play the room's song.
    void roomSongFailed();

private:
    // How a song whose audio is downloaded starts once enough of it has arrived.
    enum class StreamStart { Play, Paused, Restore };

    PlayQueue &queue();
    const SongInfo *currentSong() const;
    void setCurrentRow(int row);
    void playSongAt(int row);
    bool playCachedCopy(const SongInfo &song, int row);
    void playFromCacheFile(const QString &path, const SongInfo &song);
    void startSongWithUrl(int row, SongFetcher::Ticket ticket);
    void startPlayback(const SongInfo &song);
    bool streamSong(const SongInfo &song, StreamStart start);
    void startFromStream(AudioCacheDownload *download, const SongInfo &song, StreamStart start);
    void failStartedSong(const SongInfo &song, const QString &reason);
    void skipFailedSong();
    void announcePlaying(const SongInfo &song, bool playing);
    // The song the user chose shows at once (title, singer, cover, colour), buffering, while its first part arrives.
    void showStartingSong(const SongInfo &song);
    void setStartPending(bool pending);
    void handleEndOfMedia();
    bool endedBecauseTheDownloadFailed();
    void prepareNextSong();
    void prefetchNextSong(int row);
    void prepareNextSongInTime();
    bool currentAudioIsAllHere() const;
    void dropPreparedNext();
    void handleAdvanced();
    void scheduleNextSong();
    void updateProgress(qint64 position);
    void handlePlayerError(PlaybackEngine::Error error, const QString &errorString);
    bool downloadCachedCopyAgain(const SongInfo &song);
    void dropRejectedDownload(const SongInfo &song);
    void retryCurrentSong();

    PlaybackEngine &m_engine;
    PlayQueues &m_queues;
    SongFetcher &m_fetcher;
    SongStreamer &m_streamer;
    PlayProgress &m_progress;
    NowPlaying &m_nowPlaying;
    ListenTally &m_tally;

    bool m_startPending = false; // the current song shows, its sound has not started yet
    qint64 m_lastPosition = 0;
    // The longest the decoder has said the current song lasts (its container's header, or what mpv found).
    qint64 m_decoderDuration = 0;
    qint64 m_streamStartPosition = -1; // where a retried stream plays on from
    // The next song of the play order, kept ready in the engine for a change without a gap.
    int m_preparedIndex = -1;
    QString m_prefetchUrlAskedFor; // the song hash whose play URL was asked for ahead last
    QSet<QString> m_skippedSongs; // hashes of songs skipped as failures in this run

    bool m_isRecovering = false;
    int m_retryCount = 0;
    // Songs that failed one after the other; once every song of the queue has, playback stops.
    int m_failedInARow = 0;
    // Cached copies the decoder rejected and that were downloaded again in this run.
    QStringList m_cachedCopiesReplaced;

    float m_restorePercent = -1.0f;
    qint64 m_restoreLengthMs = 0; // the restored song's length as the catalogue gives it, 0 if unknown
    float m_restoreFraction = -1.0f; // where a restored stream is put once it has loaded
    QMetaObject::Connection m_restoreConnection;
};
