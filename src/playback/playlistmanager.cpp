#include "playlistmanager.h"

#include "platform/cachefilenames.h"
#include "player/playbacklog.h"
#include "queue/songjson.h"

#include <QVariantMap>

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
{
    CacheFiles::removeLeftoverDownloads();
    loadPlaylistFromCache();

    connect(&m_playback, &QueuePlayback::currentIndexChanged, this, &PlaylistManager::currentIndexChanged);
    connect(&m_playback, &QueuePlayback::currentSongChanged, this, &PlaylistManager::currentSongChanged);
    connect(&m_playback, &QueuePlayback::bufferingChanged, this, &PlaylistManager::bufferingChanged);
    connect(&m_playback, &QueuePlayback::playbackNotice, this, &PlaylistManager::playbackNotice);
    connect(&m_restore, &PlaybackRestore::currentIndexChanged, this, &PlaylistManager::currentIndexChanged);
    connect(&m_restore, &PlaybackRestore::currentSongChanged, this, &PlaylistManager::currentSongChanged);
    connect(&m_restore, &PlaybackRestore::restored, this, &PlaylistManager::lastPlaybackRestored);
    connect(&m_room, &RoomPlayer::currentIndexChanged, this, &PlaylistManager::currentIndexChanged);
    connect(&m_room, &RoomPlayer::currentSongChanged, this, &PlaylistManager::currentSongChanged);
    connect(&m_edits, &QueueEditor::changed, this, &PlaylistManager::playlistUpdated);
    connect(&m_edits, &QueueEditor::roomQueueChanged, this, &PlaylistManager::togetherplaylistUpdated);
    connect(&m_edits, &QueueEditor::currentRowChanged, this, &PlaylistManager::currentIndexChanged);
    connect(&m_room, &RoomPlayer::roomQueueChanged, this, &PlaylistManager::togetherplaylistUpdated);
    connect(&m_progress, &PlayProgress::pausedChanged, this, &PlaylistManager::isPausedChanged);
    connect(&m_progress, &PlayProgress::positionChanged, this, &PlaylistManager::percentChanged);
    connect(&m_progress, &PlayProgress::lengthChanged, this, &PlaylistManager::durationChanged);
    connect(&m_streamer, &SongStreamer::audioCached, this, &PlaylistManager::audioCached);
    connect(this, &PlaylistManager::playlistUpdated, &m_playback, &QueuePlayback::forgetPreparedNext);
    connect(&m_sleepTimer, &SleepTimer::changed, this,
        [this] { m_playback.setStopsAtSongEnd(m_sleepTimer.stopsAtSongEnd()); });
    connect(&m_playback, &QueuePlayback::heldAtSongEnd, &m_sleepTimer, &SleepTimer::songEndReached);
    connect(&m_nowPlaying, &NowPlaying::lyricLinesChanged, this, &PlaylistManager::parselyricsuc);
    connect(&m_nowPlaying, &NowPlaying::lyricPositionChanged, this, &PlaylistManager::currlyricChanged);
    connect(&m_nowPlaying, &NowPlaying::accentColourChanged, this, &PlaylistManager::dominantColorChanged);
    connect(&m_nowPlaying, &NowPlaying::lyricOffsetChanged, this, &PlaylistManager::lyricOffsetChanged);
    connect(&m_fetcher, &SongFetcher::currentLyricChanged, this,
        [this](const QString &krc) { m_nowPlaying.setLyric(krc, m_engine->position()); });
    // A song fetched ahead counts as played once it plays, and not before: skipped, it is the first the cache lets go.
    connect(&m_playback, &QueuePlayback::startedPlaying, this,
        [this](const SongInfo &song) { m_audioCache.playingStarted(audioCachePath(song)); });
    connect(&m_listenTally, &ListenTally::heard, this, [this](const SongInfo &song) {
        m_history.record(song);
        m_audioCache.markPlayed(audioCachePath(song));
    });
    const auto showCurrentSong = [this] { m_nowPlaying.setSong(currentSong()); };
    connect(this, &PlaylistManager::currentSongChanged, this, showCurrentSong);
    connect(this, &PlaylistManager::currentIndexChanged, this, showCurrentSong);
    connect(this, &PlaylistManager::playlist_typeChanged, this, showCurrentSong);
    showCurrentSong(); // the song restored from the queue cache
}

PlaylistManager::~PlaylistManager()
{
    delete m_engine;
}

QString PlaylistManager::currentSongHash() const
{
    const SongInfo *song = currentSong();
    return song ? song->songhash : QString();
}

QString PlaylistManager::currentTitle() const
{
    const SongInfo *song = currentSong();
    return song ? song->title : QString();
}

QString PlaylistManager::currentsingername() const
{
    const SongInfo *song = currentSong();
    return song ? song->singername : QString();
}

QString PlaylistManager::union_cover() const
{
    const SongInfo *song = currentSong();
    return song ? song->union_cover : QString();
}

QString PlaylistManager::currentAudioCacheFile() const
{
    const SongInfo *song = currentSong();
    return song ? audioCachePath(*song) : QString();
}

bool PlaylistManager::toggleCurrentFavourite()
{
    const SongInfo *song = currentSong();
    if (!song)
        return false;
    return m_favourites.toggle(
        song->title, song->songhash, song->singername, song->union_cover, song->album_name, song->duration);
}

void PlaylistManager::parselyricsuc()
{
    Q_EMIT parlyricsuc();
}

void PlaylistManager::setPaused(bool paused)
{
    if (m_room.isActive())
        m_room.setRoomPlaying(!paused);
    else
        m_playback.setPaused(paused);
}

void PlaylistManager::changeplaylisttype(PlaylistManager::playlist_type type)
{
    if (!m_room.setActive(type == TOGETHER))
        return;
    Q_EMIT playlistUpdated();
    Q_EMIT playlist_typeChanged();
}

void PlaylistManager::playTogetherSongFromServer(const QString &url, const QString &title, const QString &songhash,
    const QString &singername, const QString &union_cover, const QString &album_name, const QString &duration)
{
    SongInfo song = makeSong(title, songhash, singername, union_cover, album_name, duration);
    song.url = url;
    m_room.play(song);
}

void PlaylistManager::loadPlaylistFromCache()
{
    const QueueSaver::Loaded loaded = QueueSaver::load(m_queues.local());
    if (!loaded.songs)
        return;
    Q_EMIT playlistUpdated();
    if (loaded.currentRow < 0) {
        Q_EMIT currentIndexChanged(-1);
    } else {
        m_restore.setPending(float(loaded.fraction));
        Q_EMIT currentIndexChanged(loaded.currentRow);
        Q_EMIT currentSongChanged();
        qCDebug(lcPlayback) << "从缓存恢复播放: index=" << loaded.currentRow << "percent=" << loaded.fraction;
    }
    qCDebug(lcPlayback) << "从缓存加载播放列表，共" << m_queues.local().count() << "首歌曲";
}

SongInfo PlaylistManager::makeSong(const QString &title, const QString &songhash, const QString &singername,
    const QString &union_cover, const QString &album_name, const QString &duration)
{
    return makeSongInfo(title, songhash, singername, union_cover, album_name, duration);
}

QList<SongInfo> PlaylistManager::convertToSongInfoList(const QList<QVariant> &list)
{
    QList<SongInfo> songs;
    songs.reserve(list.size());
    for (const QVariant &element : list)
        songs.append(songFromCatalogueMap(element.toMap()));
    return songs;
}

void PlaylistManager::removeSongs(const QList<int> &rows)
{
    const bool wasPlaying = !m_progress.isPaused() || m_playback.isBuffering();
    const PlayQueue::Removal removal = m_edits.removeRows(rows);
    // In a room the room's song plays: the user's queue only keeps its current row for later.
    if (!removal.currentRemoved || m_room.isActive())
        return;
    m_playback.replaceRemovedSong(removal.following, wasPlaying);
    m_edits.save();
}

bool PlaylistManager::playAll(const QVariantList &songs)
{
    if (songs.isEmpty() || m_room.isActive())
        return false;
    m_edits.replaceAll(convertToSongInfoList(songs));
    playSongbyindex(0);
    return true;
}

void PlaylistManager::addandplay(const QString &title, const QString &url, const QString &singername,
    const QString &union_cover, const QString &album_name, const QString &duration)
{
    // `url` carries the song hash, as the pages call it.
    addSong(title, url, singername, union_cover, album_name, duration);
    playSongbyhasg(url);
}

void PlaylistManager::playNext()
{
    const int next = m_queues.active().nextRow();
    if (next < 0 && !m_queues.active().isEmpty()) {
        // 顺序播放 on the last song: nothing comes after it.
        Q_EMIT playbackNotice(tr("已是最后一首（顺序播放）"));
        return;
    }
    playSongbyindex(next);
}

void PlaylistManager::playPrevious()
{
    playSongbyindex(m_queues.active().previousRow());
}
