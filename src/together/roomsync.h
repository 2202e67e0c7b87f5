// Keeping the local player at the room's position in milliseconds, for room servers that send their play clock:
// the newest state the room sent, the position it implies now, and where a start puts the player.
#pragma once

#include "roomprotocol.h"

#include <QString>

#include <algorithm>

#include <optional>

class RoomSync
{
public:
    static constexpr qint64 maxLoadLeadMs = 2000;

    void reset();

    // Takes the room's state unless it is older than the newest taken; false: drop it.
    bool take(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing);
    bool hasState(const QString &songhash) const { return m_has && songhash == m_songhash; }
    bool roomPlaying() const { return m_playing; }
    qint64 stateSeq() const { return m_seq; }

    // The room's position at the server time serverNowMs.
    qint64 expectedMs(qint64 serverNowMs) const;
    // How long until an announced start or resume, at the server time serverNowMs; nothing when none is to come.
    std::optional<qint64> startsInMs(qint64 serverNowMs) const;
    // Where to start the player now; a playing room has moved on by the time the start has taken effect. A start
    // still to come begins at its position, and as much further on as a start is late to be heard.
    qint64 startMs(qint64 serverNowMs) const
    {
        const bool startsLater = m_playing && startsInMs(serverNowMs);
        return clamp(expectedMs(serverNowMs) + (movesNow(serverNowMs) ? m_seekLeadMs : 0)
            + (startsLater ? m_startLeadMs : 0));
    }
    // A new song plays only once it has loaded: it starts as much further on as the last one took to load.
    qint64 songStartMs(qint64 serverNowMs) const
    {
        return clamp(startMs(serverNowMs) + (movesNow(serverNowMs) ? m_loadLeadMs : 0));
    }
    void learnLoadTime(qint64 loadMs) { m_loadLeadMs = std::clamp<qint64>(loadMs, 0, maxLoadLeadMs); }

    // How far behind its target a seek lands, as the drift correction has learned it: starts aim that far ahead.
    void setSeekLead(qint64 leadMs) { m_seekLeadMs = leadMs; }
    qint64 seekLeadMs() const { return m_seekLeadMs; }
    // How late a start is heard, as learned: a start the member times itself aims that far ahead.
    void setStartLead(qint64 leadMs) { m_startLeadMs = leadMs; }
    qint64 startLeadMs() const { return m_startLeadMs; }

private:
    bool movesNow(qint64 serverNowMs) const { return m_playing && !startsInMs(serverNowMs); }
    qint64 clamp(qint64 positionMs) const;

    bool m_has = false;
    QString m_songhash;
    RoomProtocol::RoomTiming m_timing;
    bool m_playing = false;
    qint64 m_seq = -1;
    qint64 m_seekLeadMs = 0;
    qint64 m_loadLeadMs = 0;
    qint64 m_startLeadMs = 0;
};
