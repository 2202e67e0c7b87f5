#include "roomsync.h"

#include <algorithm>
#include <cstdlib>

void RoomSync::reset()
{
    m_has = false;
    m_songhash.clear();
    m_seq = -1;
    m_lastCorrectionMs.reset();
    m_judged = true;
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

// A seek lands a little behind its target, by the time the backend takes to play again: later seeks aim that far
// ahead.
void RoomSync::learnSeekLead(qint64 errorMs)
{
    // Far off: the seek waited for data or the player stalled, which says nothing of the next seek.
    if (std::abs(errorMs) > maxLearnedErrorMs)
        return;
    m_seekLeadMs = std::clamp<qint64>(m_seekLeadMs - errorMs / 2, 0, maxSeekLeadMs);
}

std::optional<qint64> RoomSync::correction(qint64 localMs, qint64 serverNowMs, qint64 nowMs)
{
    const qint64 expected = expectedMs(serverNowMs);
    const qint64 error = localMs - expected;
    const qint64 sinceLast = m_lastCorrectionMs ? nowMs - *m_lastCorrectionMs : correctionPauseMs;
    if (!m_judged && sinceLast >= settleMs) {
        m_judged = true;
        learnSeekLead(error);
    }
    if (std::abs(error) <= toleranceMs || sinceLast < correctionPauseMs)
        return std::nullopt;
    m_lastCorrectionMs = nowMs;
    m_judged = false;
    ++m_corrections;
    return clamp(expected + m_seekLeadMs);
}
