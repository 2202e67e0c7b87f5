// The player's face to the documents and to the rest of the program: the names they use, each handed to the part
// that does the work. It holds no state of its own:
//   PlaybackEngine  the sound (player/)
//   PlayQueues      the user's queue and the room's mirror, and which of them plays (queue/)
//   QueueSaver      the user's queue kept across runs (queue/)
//   QueueEditor     songs added, removed and cleared by the user, the user's queue saved after each change
//   QueuePlayback   a queue row taken to sound: cached copy or streamed download, skips and retries
//   GaplessNext     the next song kept ready in the engine for a change without a gap (inside QueuePlayback)
//   PlaybackRestore the song of the last run put back, paused where it was
//   RoomPlayer      the room's songs on the player, and the switch between the two queues
//   SongStreamer    a song's download fed into the engine and kept as its cached copy (player/)
//   SongFetcher     play URLs and lyrics from the service (queue/)
//   PlayProgress    paused, position and length as the bar shows them (player/)
//   NowPlaying      title, singer, cover, accent colour and lyric position
//   Transport       who may play, pause, go next and seek, in either mode
//   Favourites, PlayHistory, ListenTally  what the player remembers (library/)
#pragma once

#include "library/favourites.h"
#include "library/listentally.h"
#include "library/playhistory.h"
#include "player/audiocache.h"
#include "player/playbackengine.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/queuesaver.h"
#include "queue/songfetcher.h"
#include "queue/songinfo.h"
#include "text/songtime.h"
#include "nowplaying.h"
#include "playbackrestore.h"
#include "queueeditor.h"
#include "queueplayback.h"
#include "roomplayer.h"
#include "sleeptimer.h"
#include "transport.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class QImage;
class QJsonArray;

class PlaylistManager : public QObject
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
    // 定时关闭: pauses the music after some minutes or at the end of the song, fading out.
    Q_PROPERTY(SleepTimer *sleepTimer READ sleepTimer CONSTANT)
    // The song waits for more of its download (the player bar shows that instead of the time).
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY bufferingChanged)

public:
    // QML compares `type` with the integer values.
    enum playlist_type { NORMAL = 0, TOGETHER = 1 };
    Q_ENUM(playlist_type)

    explicit PlaylistManager(QObject *parent = nullptr);
    ~PlaylistManager() override;

    QString currentSongHash() const;
    int currentIndex() const { return m_queues.active().currentRow(); }
    QString currentTitle() const;
    QString currentsingername() const;
    bool isPaused() const { return m_progress.isPaused(); }
    QString union_cover() const;
    QString dominantColor() const { return m_nowPlaying.accentColour(); }
    float getpercent() const { return m_progress.fraction(); }
    QString getpercentstr() const { return m_progress.positionText(); }
    QString durationstr() const { return m_progress.lengthText(); }
    QList<SongInfo> playlist() const { return m_queues.local().songs(); }
    int playlistcount() const { return m_queues.active().count(); }
    QString getcurrlyric() const { return m_nowPlaying.lyricLine(); }
    playlist_type getplaylist_type() const { return m_room.isActive() ? TOGETHER : NORMAL; }
    QList<SongInfo> togetherplaylist() const { return m_queues.room().songs(); }
    QList<LyricLine> LyricLine_get() const { return m_nowPlaying.lyricLines(); }
    qlonglong lyricsindexget() const { return m_nowPlaying.lyricLineIndex(); }
    int lyricCharIndexget() const { return m_nowPlaying.lyricCharIndex(); }
    float lyricCharProgressget() const { return m_nowPlaying.lyricCharProgress(); }
    QVariantList lyricCharsget() const { return m_nowPlaying.lyricChars(); }
    int lyricCharCountget() const { return m_nowPlaying.lyricCharCount(); }
    Favourites *favourites() { return &m_favourites; }
    PlayHistory *history() { return &m_history; }
    PlayQueue *localQueue() { return &m_queues.local(); }
    PlayQueue *roomQueue() { return &m_queues.room(); }
    Transport *transport() { return &m_transport; }
    NowPlaying *nowPlaying() { return &m_nowPlaying; }
    SleepTimer *sleepTimer() { return &m_sleepTimer; }
    // The rule that keeps the cached audio within its limit; it knows which files the player is using.
    AudioCacheLimit &audioCacheLimit() { return m_audioCache.limit(); }
    // Where the song playing is (or will be, while it arrives) cached; empty without one.
    QString currentAudioCacheFile() const;
    int lyricOffset() const { return m_nowPlaying.lyricOffset(); }
    bool isBuffering() const { return m_playback.isBuffering(); }

    Q_INVOKABLE void addSong(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration)
    {
        m_edits.append(makeSong(title, songhash, singername, union_cover, album_name, duration));
    }
    Q_INVOKABLE void removeSong(int index) { m_edits.remove(index); }
    // The queue page's edits of the user's own queue, each saved at once. A moved song keeps its place as the current
    // song wherever it goes. When the song playing is among the removed ones, the song the play mode gives next takes
    // its place (playing, or loaded paused when it was paused), and playback stops where the mode stops.
    Q_INVOKABLE void moveSong(int from, int to) { m_edits.move(from, to); }
    Q_INVOKABLE void removeSongs(const QList<int> &rows);
    Q_INVOKABLE void clearPlaylist() { m_edits.clear(); }
    // 播放全部: the user's own queue becomes these songs (maps with the catalogue's keys, "songname", "songhash", ...;
    // a repeated song hash once), written once, and the first of them plays. False, with nothing changed, for no
    // songs or in together mode, where the room's list plays.
    Q_INVOKABLE bool playAll(const QVariantList &songs);
    Q_INVOKABLE void playSongbyindex(int index) { m_playback.playRow(index); }
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void playPrevious();
    Q_INVOKABLE void addandplay(const QString &title, const QString &url, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);
    Q_INVOKABLE void addSongNext(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration)
    {
        m_edits.insertNext(makeSong(title, songhash, singername, union_cover, album_name, duration));
    }
    Q_INVOKABLE void playSongbyhasg(const QString &songhash) { m_playback.playSong(songhash); }
    Q_INVOKABLE void loadPlaylistFromCache();
    Q_INVOKABLE void restoreLastPlayback() { m_restore.restore(); }
    // From a start with a queue to restore until its song has been put back paused, or the restore was given up.
    bool isRestoringLastPlayback() const { return m_restore.isRestoring(); }
    Q_INVOKABLE void playstop() { m_playback.playPause(); }
    Q_INVOKABLE void setposistion(float positionvalue) { m_playback.seekToFraction(positionvalue); }
    // Moves the current song's lyric by steps of half a second, later for positive steps; kept for the song.
    Q_INVOKABLE void shiftLyric(int steps) { m_nowPlaying.shiftLyric(steps); }
    // The heart of the current song, in either mode; returns whether the song is loved now.
    Q_INVOKABLE bool toggleCurrentFavourite();

    void savePlaylistToCache() { m_edits.save(); }
    QString getPlaylistCachePath() const { return QueueSaver::path(); }

    void setPaused(bool paused);
    void seekToPercent(double percent) { m_playback.seekToPercent(percent); }

    // Together mode, driven by the room client.
    Q_INVOKABLE void changeplaylisttype(PlaylistManager::playlist_type type);
    void syncTogetherPlaylistFromServer(const QJsonArray &list) { m_room.sync(list); }
    void setTogetherSeekPercent(double percent) { m_room.setSeekFraction(percent); }
    void playTogetherSongFromServer(const QString &url, const QString &title, const QString &songhash,
        const QString &singername, const QString &union_cover, const QString &album_name, const QString &duration);
    qint64 playerDuration() const { return m_engine->duration(); }
    // The local player in milliseconds, for a room that keeps its members in step that closely.
    qint64 playerPosition() const { return m_engine->position(); }
    bool isPlayerPlaying() const { return m_engine->isPlaying() && !m_engine->isBuffering(); }
    void seekPlayerTo(qint64 positionMs)
    {
        if (m_engine->duration() > 0)
            m_engine->seek(positionMs);
    }

    // The audio cache file of a song: one file directly inside the cache directory.
    static QString audioCachePath(const SongInfo &song) { return audioCacheFile(song); }
    static QString formatTime(qint64 ms) { return SongTime::fromMs(ms); }

    // The player of the run, for the objects that follow or test what it plays.
    PlaybackEngine *engine() const { return m_engine; }
    // The player's side of a listen-together room: what it plays follows the room.
    RoomPlayback *roomPlayback() { return &m_room.playback(); }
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

public Q_SLOTS:
    void parselyricsuc();

private:
    const SongInfo *currentSong() const { return m_queues.currentSong(); }
    static SongInfo makeSong(const QString &title, const QString &songhash, const QString &singername,
        const QString &union_cover, const QString &album_name, const QString &duration);

    // The player lets go of its streams before the downloads that feed them go.
    PlaybackEngine *m_engine = new PlaybackEngine(this);
    PlayQueues m_queues;
    NowPlaying m_nowPlaying;
    SongFetcher m_fetcher;
    PlayProgress m_progress;
    Favourites m_favourites;
    PlayHistory m_history;
    ListenTally m_listenTally;
    AudioCache m_audioCache { *m_engine, [this] { return currentAudioCacheFile(); } };
    SongStreamer m_streamer { *m_engine, m_audioCache };
    const PlayerParts m_parts { *m_engine, m_queues, m_fetcher, m_streamer, m_progress, m_nowPlaying };
    QueuePlayback m_playback { m_parts, m_listenTally };
    PlaybackRestore m_restore { m_parts, m_playback };
    RoomPlayer m_room { m_parts, m_playback };
    QueueEditor m_edits { m_queues, m_progress };
    Transport m_transport { *this };
    SleepTimer m_sleepTimer { *this };
};
