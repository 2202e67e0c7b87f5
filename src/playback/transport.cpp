/*
 * Turns playback requests into calls on either the user's queue or the listen-together room,
 * choosing anew on each call by the player's current playlist type. The can... values are computed
 * from the player's state when read, so nothing here can go stale; the player's signals are merged
 * into one that tells bindings to read them again. The play mode lives in the local queue, is
 * restored from the settings store at construction and written back on each accepted change.
 */
#include "transport.h"

#include "playlistmanager.h"

#include "player/playbackengine.h"
#include "net/serviceendpoints.h"
#include "together/websocketclient.h"

#include <QSettings>

#include <memory>

namespace {

const QString playModeKey = QStringLiteral("playMode");

// Each call opens its own QSettings, whose destructor syncs, so a value set through the temporary
// is written out by the end of that statement.
std::unique_ptr<QSettings> settingsStore()
{
    return std::make_unique<QSettings>(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
                                       QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

} // namespace

Transport::Transport(PlaylistManager &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    connect(&m_player, &PlaylistManager::playlistUpdated, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::togetherplaylistUpdated, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::playlist_typeChanged, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::durationChanged, this, &Transport::changed);
    connect(&m_player, &PlaylistManager::currentSongChanged, this, &Transport::changed);
    connect(m_player.localQueue(), &PlayQueue::currentRowChanged, this, &Transport::changed);
    // With nothing stored yet, modeFromKey gets an empty string. No playModeChanged follows, since
    // nothing can be connected to this object yet.
    const QString stored = settingsStore()->value(playModeKey).toString();
    m_player.localQueue()->setPlayMode(PlayOrder::modeFromKey(stored));
}

Transport::PlayMode Transport::playMode() const
{
    return PlayMode(m_player.localQueue()->playMode());
}

void Transport::setPlayMode(PlayMode mode)
{
    // The range check matters because the casts below carry the number over unchanged: a 4 would
    // pass Sequential (3) and reach the queue as no valid mode.
    if (inRoom() || mode == playMode() || mode < Loop || mode > Sequential)
        return;
    const PlayOrder::Mode order = PlayOrder::Mode(mode);
    m_player.localQueue()->setPlayMode(order);
    settingsStore()->setValue(playModeKey, PlayOrder::modeKey(order));
    // The shuffled order goes with the queue.
    m_player.savePlaylistToCache();
    Q_EMIT playModeChanged();
    Q_EMIT changed();
}

QString Transport::playModeName() const
{
    switch (playMode()) {
    case RepeatOne:
        return tr("单曲循环");
    case Shuffle:
        return tr("随机播放");
    case Sequential:
        return tr("顺序播放");
    case Loop:
        break;
    }
    return tr("列表循环");
}

void Transport::cyclePlayMode()
{
    setPlayMode(PlayMode(PlayOrder::following(PlayOrder::Mode(playMode()))));
}

void Transport::setRoom(WebSocketClient *room)
{
    if (m_room == room)
        return;
    if (m_room)
        disconnect(m_room, nullptr, this, nullptr);
    m_room = room;
    // Qt clears QPointers before it emits destroyed, so whoever rereads canPlay on this signal
    // already sees the room as gone.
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

bool Transport::canGoNext() const
{
    return inRoom() ? canPlay() : m_player.localQueue()->hasNext();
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
        // Without a current song the index may be negative: -1 becomes 0, the first row.
        m_player.playSongbyindex(qMax(0, m_player.currentIndex()));
    }
}

void Transport::pause()
{
    if (m_player.isPaused())
        return;
    // In a room whose session is gone neither branch runs, and the request is dropped.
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
    // Unlike seek, this asks for no known duration and goes straight to the engine.
    if (!inRoom())
        m_player.engine()->seek(positionMs);
}
