#include "playlistmanager.h"

PlaylistManager::PlaylistManager(QObject *parent)
    : QObject(parent)
{
    loadPlaylistFromCache();
    connect(&m_lyricParser, &LyricParser::parselyricsuc, this, &PlaylistManager::parselyricsuc);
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
