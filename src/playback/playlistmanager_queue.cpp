// The queue operations: adding, inserting, removing, clearing and choosing the next and previous song.
#include "playlistmanager.h"
#include "player/playbacklog.h"

#include <QVariantMap>

SongInfo PlaylistManager::makeSong(const QString &title, const QString &songhash, const QString &singername,
                                   const QString &union_cover, const QString &album_name, const QString &duration)
{
    return makeSongInfo(title, songhash, singername, union_cover, album_name, duration);
}

void PlaylistManager::logActiveQueue() const
{
    qCDebug(lcPlaybackQueue) << "当前歌曲列表:";
    for (int i = 0; i < m_activePlaylist->size(); ++i)
        qCDebug(lcPlaybackQueue) << i + 1 << m_activePlaylist->at(i).title;
}

void PlaylistManager::addSong(const QString &title, const QString &songhash, const QString &singername,
                              const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (indexOfSongHash(*m_activePlaylist, songhash) >= 0)
        return;
    m_activePlaylist->append(makeSong(title, songhash, singername, union_cover, album_name, duration));
    logActiveQueue();
    if (m_type == NORMAL) {
        savePlaylistToCache();
        Q_EMIT playlistUpdated();
    } else {
        Q_EMIT togetherplaylistUpdated();
    }
}

void PlaylistManager::addSongNext(const QString &title, const QString &songhash, const QString &singername,
                                  const QString &union_cover, const QString &album_name, const QString &duration)
{
    if (indexOfSongHash(m_playlist, songhash) >= 0)
        return;
    const int position = qMin(m_currentIndex + 1, int(m_playlist.size()));
    m_playlist.insert(position, makeSong(title, songhash, singername, union_cover, album_name, duration));
    savePlaylistToCache();
    Q_EMIT playlistUpdated();
}

void PlaylistManager::removeSong(int index)
{
    if (index < 0 || index >= m_activePlaylist->size())
        return;
    m_activePlaylist->removeAt(index);
    // The song that plays stays current: the index follows it when an earlier entry goes.
    const bool currentChanged = index <= m_currentIndex;
    if (index == m_currentIndex)
        m_currentIndex = -1;
    else if (index < m_currentIndex)
        --m_currentIndex;
    if (m_type == NORMAL)
        savePlaylistToCache();
    Q_EMIT playlistUpdated();
    if (currentChanged)
        Q_EMIT currentIndexChanged(m_currentIndex);
}

void PlaylistManager::clearPlaylist()
{
    m_activePlaylist->clear();
    m_currentIndex = -1;
    if (m_type == NORMAL)
        savePlaylistToCache();
    Q_EMIT playlistUpdated();
    Q_EMIT currentIndexChanged(-1);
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
    int next = m_currentIndex + 1;
    if (next >= m_activePlaylist->size())
        next = 0;
    playSongbyindex(next);
}

void PlaylistManager::playPrevious()
{
    int previous = m_currentIndex;
    if (previous <= 0)
        previous = int(m_activePlaylist->size());
    playSongbyindex(previous - 1);
}

QList<SongInfo> PlaylistManager::convertToSongInfoList(const QList<QVariant> &list)
{
    QList<SongInfo> songs;
    songs.reserve(list.size());
    for (const QVariant &element : list) {
        const QVariantMap map = element.toMap();
        songs.append(makeSong(map.value(QStringLiteral("songname")).toString(),
                              map.value(QStringLiteral("songhash")).toString(),
                              map.value(QStringLiteral("singername")).toString(),
                              map.value(QStringLiteral("union_cover")).toString(),
                              map.value(QStringLiteral("album_name")).toString(),
                              map.value(QStringLiteral("duration")).toString()));
    }
    return songs;
}
