#include "driftcorrector.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

DriftCorrector::Step DriftCorrector::steady()
{
    m_direction = 0;
    m_rate = 1.0;
    return {};
}

double DriftCorrector::rateFor(qint64 offsetMs)
{
    const double change = -double(offsetMs) / double(rateHorizonMs);
    return 1.0 + std::clamp(change, -maxRateChange, maxRateChange);
}

void DriftCorrector::restart()
{
    m_seekAtMs.reset();
    steady();
}

void DriftCorrector::started(qint64 nowMs)
{
    restart();
    m_seekAtMs = nowMs;
    m_settlingStart = true;
}

// A landing far off was a stall, not the usual loss.
qint64 DriftCorrector::learnt(qint64 leadMs, qint64 offsetMs)
{
    if (std::abs(offsetMs) >= seekFromMs)
        return leadMs;
    return std::clamp<qint64>(leadMs - offsetMs, 0, maxSeekLeadMs);
}

DriftCorrector::Step DriftCorrector::check(qint64 offsetMs, qint64 roomMs, qint64 nowMs, bool buffering)
{
    if (buffering)
        return steady();
    if (m_seekAtMs) {
        if (nowMs - *m_seekAtMs < (m_settlingStart ? startSettleMs : seekSettleMs))
            return steady();
        m_seekAtMs.reset();
        qint64 &lead = std::exchange(m_settlingStart, false) ? m_startLeadMs : m_seekLeadMs;
        lead = learnt(lead, offsetMs);
    }
    const qint64 distance = std::abs(offsetMs);
    if (distance >= seekFromMs) {
        steady();
        m_seekAtMs = nowMs;
        m_settlingStart = false;
        ++m_seeks;
        Step step;
        step.seekTo = std::max<qint64>(0, roomMs + m_seekLeadMs);
        return step;
    }
    const int side = offsetMs < 0 ? -1 : 1;
    if (m_direction != 0 && (distance <= caughtUpMs || side != m_direction))
        return steady();
    if (m_direction == 0 && distance <= toleranceMs)
        return steady();
    m_direction = side;
    m_rate = rateFor(offsetMs);
    Step step;
    step.rate = m_rate;
    return step;
}
