// The playback coordinator: play queues, player, lyric position and the values QML binds to.
#pragma once

#include "player/audiocache.h"
#include "library/favourites.h"
#include "library/listentally.h"
#include "library/playhistory.h"
#include "queue/playqueue.h"
#include "queue/songfetcher.h"
#include "queue/songinfo.h"
#include "text/songtime.h"
#include "together/togetherplayback.h"
#include "nowplaying.h"
#include "transport.h"

#include "player/audiocachedownload.h"
#include "player/playbackengine.h"

#include <QColor>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

namespace Net {
class BoundedReply;
}

class PlaybackEngine;
class QImage;

class PlaylistManager : public QObject, private TogetherHost
{
    Q_OBJECT
    Q_PROPERTY(QString currentSonghash READ currentSongHash NOTIFY currentSongChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentSongChanged)
    Q_PROPERTY(QString currentsingername READ currentsingername NOTIFY currentSongChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QString union_cover READ union_cover NOTIFY currentSongChanged)
    Q_PROPERTY(QString dominantColor READ dominantColor NOTIFY dominantColorChanged)
    Q_PROPERTY(float percent READ getpercent NOTIFY percentChanged)
    Q_PROPERTY(QString percentstr READ getpercentstr NOTIFY percentChanged)
    Q_PROPERTY(QString duration READ durationstr NOTIFY durationChanged)
    Q_PROPERTY(QList<SongInfo> playlist READ playlist NOTIFY playlistUpdated)
    Q_PROPERTY(int playlistcount READ playlistcount NOTIFY playlistUpdated)
    Q_PROPERTY(QString currlyric READ getcurrlyric NOTIFY currlyricChanged)
    Q_PROPERTY(playlist_type type READ getplaylist_type NOTIFY playlist_typeChanged)
    Q_PROPERTY(QList<SongInfo> togetherplaylist READ togetherplaylist NOTIFY togetherplaylistUpdated)
    Q_PROPERTY(QList<LyricLine> m_lyrics READ LyricLine_get NOTIFY parlyricsuc)
    Q_PROPERTY(qlonglong lyricsindex READ lyricsindexget NOTIFY currlyricChanged)
    Q_PROPERTY(int lyricCharIndex READ lyricCharIndexget NOTIFY currlyricChanged)
    Q_PROPERTY(float lyricCharProgress READ lyricCharProgressget NOTIFY currlyricChanged)
    Q_PROPERTY(QVariantList lyricChars READ lyricCharsget NOTIFY currlyricChanged)
    Q_PROPERTY(int lyricCharCount READ lyricCharCountget NOTIFY currlyricChanged)
    // What the player remembers for the user: the loved songs, the songs heard lately, and the current song's lyric
    // offset in milliseconds (positive: the lyric shows later).
    Q_PROPERTY(Favourites *favourites READ favourites CONSTANT)
    Q_PROPERTY(PlayHistory *history READ history CONSTANT)
    Q_PROPERTY(int lyricOffset READ lyricOffset NOTIFY lyricOffsetChanged)
    // The two queues as list models: the user's own, and the room's list in together mode.
    Q_PROPERTY(PlayQueue *localQueue READ localQueue CONSTANT)
    Q_PROPERTY(PlayQueue *roomQueue READ roomQueue CONSTANT)
    // Who may play, pause, go next and seek now, and doing it: on the user's queue, or as requests to the room.
    Q_PROPERTY(Transport *transport READ transport CONSTANT)
    // What plays, as the player shows it: title, singer, cover, accent colour and the lyric position.
    Q_PROPERTY(NowPlaying *nowPlaying READ nowPlaying CONSTANT)
    // The song waits for more of its download (the player bar shows that instead of the time).
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY bufferingChanged)

public:
    // QML compares `type` with the integer values.
    enum playlist_type { NORMAL = 0, TOGETHER = 1 };
    Q_ENUM(playlist_type)

    explicit PlaylistManager(QObject *parent = nullptr);
    ~PlaylistManager() override;

    QString currentSongHash() const;
    int currentIndex() const { return activeQueue().currentRow(); }
    QString currentTitle() const;
    QString currentsingername() const;
    bool isPaused() const { return m_isPaused; }
    QString union_cover() const;
    QString dominantColor() const { return m_nowPlaying.accentColour(); }
    float getpercent() const { return m_percent; }
    QString getpercentstr() const { return m_percentStr; }
    QString durationstr() const { return m_durationStr; }
    QList<SongInfo> playlist() const { return m_localQueue.songs(); }
    int playlistcount() const { return activeQueue().count(); }
    QString getcurrlyric() const { return m_nowPlaying.lyricLine(); }
    playlist_type getplaylist_type() const { return m_type; }
    QList<SongInfo> togetherplaylist() const { return m_roomQueue.songs(); }
    QList<LyricLine> LyricLine_get() const { return m_nowPlaying.lyricLines(); }
    qlonglong lyricsindexget() const { return m_nowPlaying.lyricLineIndex(); }
    int lyricCharIndexget() const { return m_nowPlaying.lyricCharIndex(); }
    float lyricCharProgressget() const { return m_nowPlaying.lyricCharProgress(); }
    QVariantList lyricCharsget() const { return m_nowPlaying.lyricChars(); }
    int lyricCharCountget() const { return m_nowPlaying.lyricCharCount(); }
    Favourites *favourites() { return &m_favourites; }
    PlayHistory *history() { return &m_history; }
    PlayQueue *localQueue() { return &m_localQueue; }
    PlayQueue *roomQueue() { return &m_roomQueue; }
    Transport *transport() { return &m_transport; }
    NowPlaying *nowPlaying() { return &m_nowPlaying; }
    // The rule that keeps the cached audio within its limit; it knows which files the player is using.
    AudioCacheLimit &audioCacheLimit() { return m_audioCache.limit(); }
    // Where the song playing is (or will be, while it arrives) cached; empty without one.
    QString currentAudioCacheFile() const;
    int lyricOffset() const { return m_nowPlaying.lyricOffset(); }
    bool isBuffering() const;

    Q_INVOKABLE void addSong(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    Q_INVOKABLE void removeSong(int index);
    // The queue page's edits of the user's own queue, each saved at once. A moved song keeps its place as the current
    // song wherever it goes. When the song playing is among the removed ones, the song the play mode gives next takes
    // its place (playing, or loaded paused when it was paused), and playback stops where the mode stops.
    Q_INVOKABLE void moveSong(int from, int to);
    Q_INVOKABLE void removeSongs(const QList<int> &rows);
    Q_INVOKABLE void clearPlaylist();
    Q_INVOKABLE void playSongbyindex(int index);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();
    Q_INVOKABLE void addandplay(const QString &title, const QString &url, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    Q_INVOKABLE void addSongNext(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    Q_INVOKABLE void playSongbyhasg(const QString &songhash);
    Q_INVOKABLE void loadPlaylistFromCache();
    Q_INVOKABLE void restoreLastPlayback();
    // From a start with a queue to restore until its song has been put back paused, or the restore was given up.
    bool isRestoringLastPlayback() const;
    Q_INVOKABLE void playstop();
    Q_INVOKABLE void setposistion(float positionvalue);
    // Moves the current song's lyric by steps of half a second, later for positive steps; kept for the song.
    Q_INVOKABLE void shiftLyric(int steps) { m_nowPlaying.shiftLyric(steps); }
    // The heart of the current song, in either mode; returns whether the song is loved now.
    Q_INVOKABLE bool toggleCurrentFavourite();

    void savePlaylistToCache();
    QString getPlaylistCachePath() const;

    void setPaused(bool paused);
    void seekToPercent(double percent);

    // Together mode, driven by the room client.
    Q_INVOKABLE void changeplaylisttype(PlaylistManager::playlist_type type);
    void syncTogetherPlaylistFromServer(const QJsonArray &list);
    void setTogetherSeekPercent(double percent);
    void playTogetherSongFromServer(const QString &url, const QString &title, const QString &songhash,
        const QString &singername, const QString &union_cover, const QString &album_name, const QString &duration);
    qint64 playerDuration() const;
    // The local player in milliseconds, for a room that keeps its members in step that closely.
    qint64 playerPosition() const;
    bool isPlayerPlaying() const;
    void seekPlayerTo(qint64 positionMs);

    // The audio cache file of a song: one file directly inside the cache directory.
    static QString audioCachePath(const SongInfo &song) { return audioCacheFile(song); }
    static QString formatTime(qint64 ms) { return SongTime::fromMs(ms); }

    // The player of the run, for the objects that follow or test what it plays.
    PlaybackEngine *engine() const { return m_engine; }
    SongFetcher &songFetcher() { return m_fetcher; }

    using Completion = SongFetcher::Completion;
    void fetchSongUrl(const QString &songhash, Completion completion) { m_fetcher.fetchSongUrl(songhash, completion); }
    void fetchLyricData(const QString &songhash, Completion completion)
    {
        m_fetcher.fetchLyricData(songhash, completion);
    }
    void fetchLyricContent(const QString &id, const QString &accesskey, Completion completion)
    {
        m_fetcher.fetchLyricContent(id, accesskey, completion);
    }
    QString loadLyricFromCache(const QString &songhash) const { return SongFetcher::loadLyricFromCache(songhash); }
    void saveLyricToCache(const QString &songhash, const QString &lyric) const
    {
        SongFetcher::saveLyricToCache(songhash, lyric);
    }

    void extractDominantColor(const QString &coverUrl) { m_nowPlaying.takeAccentFrom(coverUrl); }
    static QColor getAverageColor(const QImage &image) { return NowPlaying::averageColour(image); }

    // Song maps as the catalogue hands them to QML ("songname", "songhash", ...) to queue records.
    static QList<SongInfo> convertToSongInfoList(const QList<QVariant> &list);

Q_SIGNALS:
    void currentIndexChanged(int index);
    void playlistUpdated();
    void isPausedChanged();
    void currentSongChanged();
    void percentChanged();
    void durationChanged();
    void currlyricChanged();
    void playlist_typeChanged();
    void togetherplaylistUpdated();
    void parlyricsuc();
    void dominantColorChanged();
    void lyricOffsetChanged();
    // Something the user should know about playback (a song that cannot play, a queue that cannot play at all),
    // as a plain text for the notice toast.
    void playbackNotice(const QString &text);
    void bufferingChanged();
    // A song's whole audio has just become its audio cache file.
    void audioCached(const QString &cachePath);
    // The restore that isRestoringLastPlayback() told of is over.
    void lastPlaybackRestored();
    // In together mode the player could not play the room's song; it waits, paused.
    void togetherSongFailed();

public Q_SLOTS:
    void parselyricsuc();

private:
    // How a song whose audio is downloaded starts once enough of it has arrived.
    // Together: the room's song, streamed without writing the cache, started as the room says.
    enum class StreamStart { Play, Paused, Restore, Together };

    // engine
    bool is_have_cache(const SongInfo &song, int index);
    void playFromCacheFile(const QString &path, const SongInfo &song);
    void startPlayback(const SongInfo &song);
    void loadSongPaused(int index);
    void playSongAt(int index);
    void startSongWithUrl(int index, SongFetcher::Ticket ticket);
    bool streamSong(const SongInfo &song, StreamStart start);
    void startFromStream(AudioCacheDownload *download, const SongInfo &song, StreamStart start);
    void onDownloadFinished(
        AudioCacheDownload *download, const SongInfo &song, StreamStart start, AudioCacheDownload::Result result);
    void failStartedSong(const SongInfo &song, const QString &reason);
    void keepOrDropUnconfirmedCopy();
    void audioCacheCompleted(const QString &cachePath);
    void announcePlaying(const SongInfo &song, bool playing);
    // The song the user chose shows at once (title, singer, cover, colour), buffering, while its first part arrives.
    void showStartingSong(const SongInfo &song);
    void setStartPending(bool pending);
    void handleLoaded();
    void showDuration(qint64 duration);
    void handleEndOfMedia();
    bool endedBecauseTheDownloadFailed();
    void handleAdvanced();
    void prepareNextSong();
    void scheduleNextSong();
    void skipFailedSong();
    void updatePlaybackProgress(qint64 position);
    void handlePlayerError(PlaybackEngine::Error error, const QString &errorString);
    bool downloadCachedCopyAgain(const SongInfo &song);
    void dropRejectedDownload(const SongInfo &song);
    void retryCurrentSong();
    void setPausedState(bool paused);
    // No song any more: the player lets go of its source and the bar shows nothing playing.
    void stopPlayback();
    void applyPaused(bool paused);
    void leaveCurrentPlayback();


    // together mode: what it borrows of the engine
    void stopTogetherPlayer() override;
    void openTogetherSource(const QUrl &source, double seekFraction) override;
    void setTogetherPlaying(bool playing) override;
    void showTogetherSong(int index, const QString &cover) override;
    void togetherQueueChanged() override;
    void reportTogetherSongFailed() override;
    void fetchTogetherSongUrl(const QString &songhash, Completion completion) override;
    void fetchTogetherLyric(const QString &songhash, Completion completion) override;
    void showTogetherLyric(const QString &lyric) override;
    void startTogetherStream(AudioCacheDownload *download, const SongInfo &song);

    // The queue that plays: the room's in together mode, else the user's own.
    PlayQueue &activeQueue() { return m_type == TOGETHER ? m_roomQueue : m_localQueue; }
    const PlayQueue &activeQueue() const { return m_type == TOGETHER ? m_roomQueue : m_localQueue; }
    const SongInfo *currentSong() const { return activeQueue().currentSong(); }
    void setCurrentIndex(int index);
    static SongInfo makeSong(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    void logActiveQueue() const;

    playlist_type m_type = NORMAL;
    PlayQueue m_localQueue;
    PlayQueue m_roomQueue;
    bool m_isPaused = true;
    NowPlaying m_nowPlaying;
    SongFetcher m_fetcher;
    PlaybackEngine *m_engine = nullptr;
    float m_percent = 0;
    QString m_percentStr = QStringLiteral("00:00");
    QString m_durationStr = QStringLiteral("00:00");
    bool m_isRecovering = false;
    bool m_startPending = false; // the current song shows, its sound has not started yet
    float m_restorePercent = -1.0f;
    qint64 m_restoreLengthMs = 0; // the restored song's length as the catalogue gives it, 0 if unknown
    int m_retryCount = 0;
    int m_maxRetries = 5;
    TogetherPlayback m_together { *this, m_roomQueue };
    double m_togetherFraction = 0; // where the room's song starts, for the stream being opened
    bool m_togetherWantsPlay = false;

    // The download whose stream the player may take: the one of the song started last.
    QPointer<AudioCacheDownload> m_playerDownload;
    // A download that ended without a declared length: kept as the cached copy only if the song plays to its end.
    QPointer<AudioCacheDownload> m_unconfirmedDownload;
    qint64 m_lastPosition = 0;
    // The longest the decoder has said the current song lasts (its container's header, or what mpv found).
    qint64 m_decoderDuration = 0;
    // Why the current song's download failed while its stream played: its end is then a failure, not the song's.
    QString m_playerDownloadFailure;
    // The next song of the play order, kept ready in the engine for a change without a gap.
    int m_preparedIndex = -1;
    float m_restoreFraction = -1.0f; // where a restored stream is put once it has loaded
    qint64 m_streamStartPosition = -1; // where a retried stream plays on from
    // Songs that failed one after the other; once every song of the queue has, playback stops.
    int m_failedInARow = 0;
    // Cached copies the decoder rejected and that were downloaded again in this run.
    QStringList m_cachedCopiesReplaced;
    QMetaObject::Connection m_restoreConnection;

    Favourites m_favourites;
    PlayHistory m_history;
    ListenTally m_listenTally;
    Transport m_transport { *this };
    AudioCache m_audioCache { *m_engine, [this] { return currentAudioCacheFile(); } };
};
