#include "transport.h"

#include "playlistmanager.h"

#include "player/playbackengine.h"
#include "together/websocketclient.h"

Transport::Transport(PlaylistManager &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    connect(&m_player, &PlaylistManager::playlistUpdated, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::togetherplaylistUpdated, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::playlist_typeChanged, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::durationChanged, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::currentSongChanged, this, &Transport::changed);
}

void Transport::setRoom(WebSocketClient *room)
{
    if (m_room == room)
        return;
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    if (room)
        connect(room, &QObject::destroyed, this, &Transport::changed);
    Q_EMIT changed();
}

bool Transport::inRoom() const
{
    return m_player.getplaylist_type() == PlaylistManager::TOGETHER;
}

bool Transport::canPlay() const
{
    return inRoom() ? !m_room.isNull() : m_player.playlistcount() > 0;
}

bool Transport::canGoPrevious() const
{
    return !inRoom() && m_player.playlistcount() > 0;
}

bool Transport::canSeek() const
{
    return !inRoom() && m_player.playerDuration() > 0;
}

void Transport::playPause()
{
    if (!inRoom())
        m_player.playstop();
    else if (m_player.isPaused())
        play();
    else
        pause();
}

void Transport::play()
{
    if (!m_player.isPaused())
        return;
    if (inRoom()) {
        if (m_room)
            m_room->resumeTogether();
    } else if (m_player.engine()->hasSource()) {
        m_player.setPaused(false);
    } else if (m_player.playlistcount() > 0) {
        m_player.playSongbyindex(qMax(0, m_player.currentIndex()));
    }
}

void Transport::pause()
{
    if (m_player.isPaused())
        return;
    if (!inRoom())
        m_player.setPaused(true);
    else if (m_room)
        m_room->pauseTogether();
}

void Transport::next()
{
    if (!inRoom())
        m_player.playNext();
    else if (m_room)
        m_room->playNextTogether();
}

void Transport::previous()
{
    if (canGoPrevious())
        m_player.playPrevious();
}

void Transport::seek(double fraction)
{
    if (canSeek())
        m_player.setposistion(float(fraction));
}

void Transport::seekTo(qint64 positionMs)
{
    if (!inRoom())
        m_player.engine()->seek(positionMs);
}
