// The player of the run on libmpv: one song to sound (a cached file or a stream that is still arriving), its status,
// position and length, seeks, buffering, volume, speed, the audio output, and the next song of the play order kept
// ready so that the change to it has no gap. mpv reads every stream through our own protocol, never from the network.
// Nothing here waits for mpv on the GUI thread: commands go out asynchronously and mpv's reports come back as events.
#pragma once

#include "audiostream.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <thread>

struct mpv_handle;
struct mpv_event;

namespace Platform {
struct LibMpv;
}

class PlaybackEngine : public QObject
{
    Q_OBJECT

public:
    // Why a song could not play, as the queue decides on a retry or a skip.
    enum Error { NoError, ResourceError, FormatError, NetworkError, AccessDeniedError };
    Q_ENUM(Error)
    enum MediaStatus { NoMedia, LoadingMedia, LoadedMedia, BufferingMedia, EndOfMedia, InvalidMedia };
    Q_ENUM(MediaStatus)

    // An audio output of the system as mpv names it ("pulse/alsa_output..."), and how the user sees it.
    struct Output
    {
        QString name;
        QString description;
        bool operator==(const Output &other) const { return name == other.name && description == other.description; }
    };

    explicit PlaybackEngine(QObject *parent = nullptr);
    ~PlaybackEngine() override;

    // A new source replaces the current one at once. Both return false when the song should play but no audio output
    // is known to be there (it then plays when the user presses play again or an output appears).
    // A paused source whose length is known (from the last run) is held without opening the player library until it
    // is to sound: it reports that length, loaded(), and seeks as positions, and opens when play() is called.
    bool playFile(const QString &path, bool play, qint64 knownDurationMs = 0);
    bool playStream(std::shared_ptr<AudioStream> stream, const QUrl &name, bool play, qint64 knownDurationMs = 0);
    // A song whose audio is not here yet, held paused as above (its length, loaded(), seeks as positions) until it is
    // to sound; play() cannot open it: whoever plays it fetches its audio and gives that as a new source (awaitsMedia
    // tells of it). False, and nothing held, without a known length.
    bool hold(const QUrl &name, qint64 knownDurationMs);
    bool awaitsMedia() const { return m_held && m_current.path.isEmpty() && !m_current.stream; }
    void clear();

    // The next song of the play order, kept ready while the current one plays so that it follows without a gap. Once
    // its sound starts, `advanced` reports it and it is the current source. An empty name forgets it.
    void setNextFile(const QString &path);
    void setNextStream(std::shared_ptr<AudioStream> stream, const QUrl &name);
    void clearNext();
    QUrl nextSource() const { return m_next.name; }

    bool play();
    void pause();
    // Seeks in the current source once it has loaded.
    void seek(qint64 positionMs);
    // Seeks to a fraction of the length once the length is known.
    void seekFraction(double fraction);

    // Output level as a linear factor 0 to 1, and mute apart from it, so that unmuting restores the level.
    void setVolume(float level);
    void setMuted(bool muted);
    float volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    // A fade under the volume, as a linear factor 0 to 1 (1: none): the output is volume × fade, so that a fade-out
    // leaves the level the listener chose as it is, and setting 1 again sounds at it.
    void setFadeLevel(float level);
    float fadeLevel() const { return m_fade; }
    // Kept across sources; the pitch stays. acceptsPlaybackRate says whether a rate can be played.
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }
    bool acceptsPlaybackRate(double rate) const;
    // Speeds that keep crossing 1.0 (a room's small corrections): mpv adds its pitch-keeping filter as the speed
    // leaves 1.0 and takes it out again at 1.0, each time starting it afresh, which a listener hears. Kept, the
    // filter stays in the chain at every speed. speedFilterChanges counts mpv adding or removing a filter of its own
    // for the speed.
    void setPitchFilterKept(bool kept);
    bool pitchFilterKept() const { return m_pitchFilterKept; }
    int speedFilterChanges() const { return m_speedFilterChanges; }

    // The sound the listener shapes. Filters: mpv's "af" text, rebuilt when it changes; a command changes a running
    // filter without rebuilding it. Loudness: ReplayGain's mode ("no", "track", "album") and pre-amp for songs with
    // its tags, and the gain for the current song without them. Gapless: whether the next song is kept ready.
    void setAudioFilters(const QByteArray &filters);
    QByteArray audioFilters() const { return m_audioFilters; }
    void sendFilterCommand(const QList<QByteArray> &words);
    void setLoudness(const QByteArray &mode, double taggedPreampDb, double untaggedGainDb);
    void setGapless(bool gapless);
    bool gapless() const { return m_gapless; }

    // The system's outputs, and the one to play on: empty follows the system's default. An output that goes away
    // makes the player fall back to the default, and the choice comes back into force when the output returns.
    QList<Output> outputs() const { return m_outputs; }
    // The outputs are wanted (a page lists them): the player starts, if it has not, to find them.
    void wantOutputs();
    void setOutput(const QString &name);
    QString output() const { return m_chosenOutput; }
    // No output could be opened for the current song: it waits, paused, on the song.
    bool waitsForOutput() const { return m_waitsForOutput; }

    QUrl source() const { return m_current.name; }
    bool hasSource() const { return !m_current.name.isEmpty(); }
    quint64 sourceId() const { return m_current.id; }
    std::shared_ptr<AudioStream> stream() const { return m_current.stream; }
    bool isPlaying() const;
    bool wantsToPlay() const { return m_wantsToPlay; }
    bool isBuffering() const { return m_buffering; }
    // A seek asked for (or waiting for the length) has not yet reached the sound.
    bool isSeeking() const { return m_seeking || m_pendingSeek >= 0 || m_pendingFraction >= 0; }
    // Where the sound is now, to the millisecond: the last position mpv reported, moved on by the time since.
    qint64 position() const;
    // The current song's bytes from where it plays to its end are all here: a cached file, a whole stream, or one
    // whose only hole lies behind the play point (a seek past what had arrived left it).
    bool restHasArrived() const;
    qint64 duration() const { return m_duration; }
    MediaStatus mediaStatus() const;

    // Where mpv's reports of errors arrive; one about a source that has been replaced meanwhile is dropped.
    void handlePlayerError(quint64 sourceId, Error error, const QString &errorString);

Q_SIGNALS:
    void positionChanged(qint64 position);
    void loaded();
    void durationChanged(qint64 duration);
    void ended();
    void failed(PlaybackEngine::Error error, const QString &errorString);
    void bufferingChanged(bool buffering);
    // Playback began after waiting for an audio output.
    void outputStarted();
    // No audio output could be opened: the song stays, paused, and plays on by itself once one can be (if the user
    // had it playing).
    void outputUnavailable();
    void outputsChanged();
    // The next source's sound has started: it is the current source now.
    void advanced();

private:
    void applyAudioFilters();

    struct Source
    {
        quint64 id = 0;
        QUrl name;
        QString path; // a cached file
        std::shared_ptr<AudioStream> stream;
        qint64 entryId = -1; // mpv's playlist entry, once its loadfile has been answered
    };
    enum Reply : quint64 { ReplyLoad = 1, ReplyAppend, ReplyPosition, ReplyDuration, ReplyOther };
    enum class MpvState { NotStarted, Starting, Running, Failed };

    void startMpv();
    void mpvStarted(const Platform::LibMpv *lib, mpv_handle *mpv);
    void sendLoudness();
    void updatePositionTimer();
    bool setSource(
        const QUrl &name, const QString &path, std::shared_ptr<AudioStream> stream, bool play, qint64 knownDurationMs);
    void setNext(const QUrl &name, const QString &path, std::shared_ptr<AudioStream> stream);
    void leaveSource(Source &source);
    // What a song that has just become the current one starts from: no end, seek or held position yet.
    void startFromTheBeginning();
    QByteArray mpvUrlFor(const Source &source);
    void load(qint64 startMs);
    void appendNext();
    void dropNextEntry();
    void applyPendingSeek();
    void startSeek(qint64 positionMs);
    bool bytesArrivedFor(qint64 positionMs) const;
    void setBuffering(bool buffering);
    void updateBuffering();
    void askPosition();
    void setPositionFromMpv(double seconds, qint64 atNs);
    qint64 playableUpTo() const;
    void applyPause();
    void followOutputs(const QList<Output> &outputs);
    void retryOutput();

    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleStartFile(qint64 entryId);
    void completeAdvance();
    void takeDuration(quint64 sourceId, double seconds);
    void handleEndFile(qint64 entryId, int reason, int error);
    void handleProperty(quint64 userdata, const void *data, int format);

    void command(const QList<QByteArray> &args, quint64 userdata = ReplyOther);
    void setFlag(const char *name, bool value);
    void setDouble(const char *name, double value);
    void setString(const char *name, const QByteArray &value);
    void applyVolume();

    const Platform::LibMpv *m_lib = nullptr;
    mpv_handle *m_mpv = nullptr;
    MpvState m_mpvState = MpvState::NotStarted;
    std::thread m_starter;
    bool m_held = false; // the current source waits, paused, for the player to start
    quint64 m_nextId = 0;
    Source m_current;
    Source m_next;
    qint64 m_playingEntry = -1; // the entry mpv plays (or opens) now
    qint64 m_pendingLoadFor = 0; // source id of a loadfile whose answer has not come
    bool m_fileLoaded = false;
    // mpv has gone on to the next entry, whose sound is still behind the end of the current one in the output.
    bool m_advancePending = false;
    bool m_endedIntoNext = false; // the current entry reached its end, and mpv goes on to the next
    bool m_nextLoaded = false;
    qint64 m_nextDuration = 0;
    qint64 m_observedDuration = 0; // mpv's last word on the length, whichever entry it was about
    bool m_ended = false;
    bool m_seeking = false;
    bool m_coreIdle = true;
    bool m_mpvPaused = true;
    bool m_pausedForCache = false;
    bool m_waitsForOutput = false;
    bool m_resumeWhenOutput = false; // the user wants to hear the song once an output is there
    bool m_wantsToPlay = false;
    bool m_buffering = false;
    bool m_seekBuffering = false;
    bool m_heldPosition = false; // a seek while paused: its target stands until the sound plays
    qint64 m_pendingSeek = -1;
    double m_pendingFraction = -1;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    QElapsedTimer m_clock;
    qint64 m_positionAtNs = 0; // when the sound was at m_position, on m_clock
    bool m_positionAsked = false; // an exact position is on its way
    qint64 m_positionAskedNs = 0;
    float m_volume = 1.0f;
    float m_fade = 1.0f;
    bool m_muted = false;
    double m_rate = 1.0;
    QByteArray m_audioFilters;
    bool m_pitchFilterKept = false;
    int m_speedFilterChanges = 0;
    QByteArray m_replayGain; // empty: never set, mpv's own default
    double m_replayGainPreampDb = 0;
    double m_untaggedGainDb = 0;
    bool m_gapless = true;
    QList<Output> m_outputs;
    QString m_chosenOutput;
    QString m_outputInUse; // what mpv was told: the choice, or "auto" while the choice is not there
    QTimer m_positionTimer;
    QTimer m_advanceTimer; // asks for the position again as the next song's sound is due to start
    QTimer m_outputRetryTimer;

    // The streams mpv may open, by the id in their URL; mpv's reading threads look them up.
    mutable QMutex m_streamsMutex;
    QHash<quint64, std::shared_ptr<AudioStream>> m_streams;

public:
    // For the stream protocol's open callback, on mpv's thread.
    std::shared_ptr<AudioStream> streamFor(quint64 id) const;
};
