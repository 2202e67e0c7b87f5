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

void PlaylistManager::parselyricsuc()
{
    Q_EMIT parlyricsuc();
}
