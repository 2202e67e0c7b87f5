#include "playlistmanager.h"

#include "player/playbackengine.h"
#include "platform/cachefilenames.h"

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
    , m_engine(new PlaybackEngine(this))
{
    CacheFiles::removeLeftoverDownloads();
    loadPlaylistFromCache();
    connect(m_engine, &PlaybackEngine::loaded, this, &PlaylistManager::handleLoaded);
    // The backend may learn the length just after it reports the song loaded.
    connect(m_engine, &PlaybackEngine::durationChanged, this, [this](qint64 duration) {
        if (duration > 0)
            showDuration(duration);
    });
    connect(m_engine, &PlaybackEngine::ended, this, &PlaylistManager::handleEndOfMedia);
    connect(m_engine, &PlaybackEngine::positionChanged, this, &PlaylistManager::updatePlaybackProgress);
    connect(m_engine, &PlaybackEngine::failed, this, &PlaylistManager::handlePlayerError);
    connect(m_engine, &PlaybackEngine::outputStarted, this, [this] { setPausedState(false); });
    // No output is not the song's fault: it stays, paused, and plays once an output is there.
    connect(m_engine, &PlaybackEngine::outputUnavailable, this, [this] {
        setPausedState(true);
        Q_EMIT playbackNotice(tr("没有可用的音频输出设备，已暂停播放"));
    });
    connect(m_engine, &PlaybackEngine::advanced, this, &PlaylistManager::handleAdvanced);
    // A prepared next song may no longer be the next one: it is chosen again.
    connect(this, &PlaylistManager::playlistUpdated, this, [this] {
        if (m_preparedIndex >= 0) {
            m_engine->clearNext();
            m_preparedIndex = -1;
        }
    });
    // A song made ready to follow without a gap must not follow once the sleep timer waits for this song's end.
    connect(&m_sleepTimer, &SleepTimer::changed, this, [this] {
        if (m_sleepTimer.stopsAtSongEnd() && m_preparedIndex >= 0) {
            m_engine->clearNext();
            m_preparedIndex = -1;
        }
    });
    connect(m_engine, &PlaybackEngine::durationChanged, this,
        [this](qint64 duration) { m_decoderDuration = qMax(m_decoderDuration, duration); });
    connect(m_engine, &PlaybackEngine::bufferingChanged, this, &PlaylistManager::bufferingChanged);
    connect(&m_nowPlaying, &NowPlaying::lyricLinesChanged, this, &PlaylistManager::parselyricsuc);
    connect(&m_nowPlaying, &NowPlaying::lyricPositionChanged, this, &PlaylistManager::currlyricChanged);
    connect(&m_nowPlaying, &NowPlaying::accentColourChanged, this, &PlaylistManager::dominantColorChanged);
    connect(&m_nowPlaying, &NowPlaying::lyricOffsetChanged, this, &PlaylistManager::lyricOffsetChanged);
    connect(&m_fetcher, &SongFetcher::currentLyricChanged, this,
        [this](const QString &krc) { m_nowPlaying.setLyric(krc, m_engine->position()); });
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

// The player lets go of the streams before the downloads that feed them go with the children.
PlaylistManager::~PlaylistManager()
{
    delete m_engine;
}

bool PlaylistManager::isBuffering() const
{
    return m_startPending || m_engine->isBuffering();
}

void PlaylistManager::setCurrentIndex(int index)
{
    activeQueue().setCurrentRow(index);
    Q_EMIT currentIndexChanged(index);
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

bool PlaylistManager::toggleCurrentFavourite()
{
    const SongInfo *song = currentSong();
    if (!song)
        return false;
    return m_favourites.toggle(
        song->title, song->songhash, song->singername, song->union_cover, song->album_name, song->duration);
}

QString PlaylistManager::currentAudioCacheFile() const
{
    const SongInfo *song = currentSong();
    return song ? audioCachePath(*song) : QString();
}

void PlaylistManager::parselyricsuc()
{
    Q_EMIT parlyricsuc();
}
