// Starting songs of the active queue.
#include "playlistmanager.h"

#include <QDebug>

void PlaylistManager::playSongbyindex(int index)
{
    if (index < 0 || index >= m_activePlaylist->size()) {
        qDebug() << "索引出错！";
        return;
    }
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
    Q_EMIT currentSongChanged();
}

void PlaylistManager::playSongbyhasg(const QString &songhash)
{
    const int index = indexOfHash(*m_activePlaylist, songhash);
    if (index >= 0)
        playSongbyindex(index);
}
