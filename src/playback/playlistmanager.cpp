#include "playlistmanager.h"

#include "platform/cachefilenames.h"

#include <QAudioOutput>

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audioOutput(new QAudioOutput(this))
{
    m_audioOutput->setVolume(1.0f);
    m_player->setAudioOutput(m_audioOutput);
    CacheFiles::removeLeftoverDownloads();
    loadPlaylistFromCache();
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &PlaylistManager::handleMediaStatus);
    connect(m_player, &QMediaPlayer::positionChanged, this, &PlaylistManager::updatePlaybackProgress);
    // Queued: the backend reports some errors from inside setSource, and starting another song from there
    // re-enters it and crashes.
    connect(m_player, &QMediaPlayer::errorOccurred, this, &PlaylistManager::handlePlayerError, Qt::QueuedConnection);
    connect(&m_lyricTracker, &LyricTracker::linesChanged, this, &PlaylistManager::parselyricsuc);
    connect(&m_lyricTracker, &LyricTracker::positionChanged, this, &PlaylistManager::currlyricChanged);
    connect(&m_fetcher, &SongFetcher::currentLyricChanged, this,
        [this](const QString &krc) { m_lyricTracker.setLyric(krc, m_player->position()); });
    connect(&m_mediaDevices, &QMediaDevices::audioOutputsChanged, this, &PlaylistManager::startOutputWhenDeviceAppears);
    connect(&m_listenTally, &ListenTally::heard, &m_history, &PlayHistory::record);
    connect(&m_listenTally, &ListenTally::began, this,
        [this](const SongInfo &song) { m_audioCacheLimit.markPlayed(audioCachePath(song)); });
    connect(this, &PlaylistManager::currentSongChanged, this, &PlaylistManager::applyLyricOffset);
    connect(this, &PlaylistManager::currentIndexChanged, this, &PlaylistManager::applyLyricOffset);
    applyLyricOffset(); // the song restored from the queue cache
}

// The player's reading threads must end before the file they read from is closed with the members.
PlaylistManager::~PlaylistManager()
{
    delete m_player;
}

const SongInfo *PlaylistManager::currentSong() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_activePlaylist->size())
        return nullptr;
    return &m_activePlaylist->at(m_currentIndex);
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

void PlaylistManager::shiftLyric(int steps)
{
    const QString songhash = currentSongHash();
    if (songhash.isEmpty())
        return;
    m_lyricOffsets.setOffset(songhash, m_lyricOffsets.offsetFor(songhash) + steps * LyricOffsets::stepMs);
    applyLyricOffset();
}

bool PlaylistManager::toggleCurrentFavourite()
{
    const SongInfo *song = currentSong();
    if (!song)
        return false;
    return m_favourites.toggle(
        song->title, song->songhash, song->singername, song->union_cover, song->album_name, song->duration);
}

void PlaylistManager::applyLyricOffset()
{
    const qint64 offset = m_lyricOffsets.offsetFor(currentSongHash());
    if (offset == m_lyricTracker.offset())
        return;
    m_lyricTracker.setOffset(offset);
    Q_EMIT lyricOffsetChanged();
}

// The song playing may have left the queue and still play on: its file is the player's source.
QStringList PlaylistManager::audioFilesInUse() const
{
    QStringList files { m_player->source().toLocalFile() };
    if (const SongInfo *song = currentSong())
        files.append(audioCachePath(*song));
    return files;
}

void PlaylistManager::parselyricsuc()
{
    Q_EMIT parlyricsuc();
}
