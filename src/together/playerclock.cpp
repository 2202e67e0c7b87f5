#include "playerclock.h"

#include <algorithm>
#include <cstdlib>

void PlayerClock::sample(qint64 positionMs, qint64 nowMs)
{
    if (isRunning() && std::abs(positionMs - positionAt(nowMs)) > jumpMs)
        restart();
    m_samples.append({ nowMs, positionMs - nowMs });
    while (m_samples.size() > 1 && nowMs - m_samples.first().nowMs > windowMs)
        m_samples.removeFirst();
}

qint64 PlayerClock::positionAt(qint64 nowMs) const
{
    if (m_samples.isEmpty())
        return 0;
    const auto freshest = std::max_element(
        m_samples.begin(), m_samples.end(), [](const Sample &a, const Sample &b) { return a.aheadMs < b.aheadMs; });
    return freshest->aheadMs + nowMs;
}
