#include "roomsync.h"

#include <algorithm>
#include <cstdlib>

void RoomSync::reset()
{
    m_has = false;
    m_songhash.clear();
    m_seq = -1;
}

bool RoomSync::take(const QString &songhash, const RoomProtocol::RoomTiming &timing, bool playing)
{
    // A state overtaken on its way (a reply to one member crossing a broadcast) would move the player back.
    if (timing.seq >= 0 && timing.seq < m_seq)
        return false;
    if (timing.seq >= 0)
        m_seq = timing.seq;
    m_has = true;
    m_songhash = songhash;
    m_timing = timing;
    m_playing = playing;
    return true;
}

qint64 RoomSync::clamp(qint64 positionMs) const
{
    const qint64 end = m_timing.durationMs > 0 ? m_timing.durationMs : positionMs;
    return std::clamp<qint64>(positionMs, 0, std::max<qint64>(0, end));
}

qint64 RoomSync::expectedMs(qint64 serverNowMs) const
{
    if (!m_playing)
        return m_timing.positionMs;
    if (m_timing.playAtMs >= 0)
        return clamp(m_timing.positionMs + std::max<qint64>(0, serverNowMs - m_timing.playAtMs));
    return clamp(m_timing.positionMs + serverNowMs - m_timing.serverTimeMs);
}

std::optional<qint64> RoomSync::startsInMs(qint64 serverNowMs) const
{
    if (!m_playing || m_timing.playAtMs < 0 || m_timing.playAtMs <= serverNowMs)
        return std::nullopt;
    return m_timing.playAtMs - serverNowMs;
}
