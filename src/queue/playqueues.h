// The player's two queues, the user's own and the mirror of a listen-together room's list, and which of them plays:
// the room's while the user is in a room. The user's queue keeps its current row meanwhile.
#pragma once

#include "playqueue.h"

class PlayQueues
{
public:
    PlayQueue &local() { return m_local; }
    const PlayQueue &local() const { return m_local; }
    PlayQueue &room() { return m_room; }
    const PlayQueue &room() const { return m_room; }

    bool roomPlays() const { return m_roomPlays; }
    void setRoomPlays(bool roomPlays) { m_roomPlays = roomPlays; }

    // The queue that plays.
    PlayQueue &active() { return m_roomPlays ? m_room : m_local; }
    const PlayQueue &active() const { return m_roomPlays ? m_room : m_local; }
    const SongInfo *currentSong() const { return active().currentSong(); }

private:
    PlayQueue m_local;
    PlayQueue m_room;
    bool m_roomPlays = false;
};
