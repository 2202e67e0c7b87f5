#include "driftcorrector.h"

#include <algorithm>
#include <cstdlib>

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

DriftCorrector::Step DriftCorrector::check(qint64 offsetMs, qint64 roomMs, qint64 nowMs, bool buffering)
{
    if (buffering)
        return steady();
    if (m_seekAtMs) {
        if (nowMs - *m_seekAtMs < seekSettleMs)
            return steady();
        m_seekAtMs.reset();
        // Where the seek landed tells how far ahead the next one should aim; a landing far off was a stall.
        if (std::abs(offsetMs) < seekFromMs)
            m_seekLeadMs = std::clamp<qint64>(m_seekLeadMs - offsetMs, 0, maxSeekLeadMs);
    }
    const qint64 distance = std::abs(offsetMs);
    if (distance >= seekFromMs) {
        steady();
        m_seekAtMs = nowMs;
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
