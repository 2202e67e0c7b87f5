#include "clockoffset.h"

#include <algorithm>
#include <cmath>

void ClockOffset::addSample(qint64 sentMs, qint64 serverMs, qint64 receivedMs)
{
    const qint64 roundTrip = receivedMs - sentMs;
    // An answer to a heartbeat of another connection or a clock that jumped back.
    if (roundTrip < 0)
        return;
    // The server read its clock somewhere within the round trip; the middle is the best guess.
    const Sample sample { serverMs - (sentMs + roundTrip / 2), roundTrip };
    m_samples.append(sample);
    if (m_samples.size() > keptSamples)
        m_samples.removeFirst();
    const Sample &best = *quickest();
    const bool quickestYet = std::all_of(m_samples.begin(), m_samples.end() - 1,
        [&sample](const Sample &other) { return sample.roundTripMs < other.roundTripMs; });
    if (quickestYet)
        m_estimateMs = double(sample.offsetMs);
    else if (sample.roundTripMs <= best.roundTripMs + quickMarginMs)
        m_estimateMs += smoothing * (double(sample.offsetMs) - m_estimateMs);
    // The quickest sample bounds the offset to within half its round trip.
    const double slack = double(best.roundTripMs) / 2;
    m_estimateMs = std::clamp(m_estimateMs, double(best.offsetMs) - slack, double(best.offsetMs) + slack);
}

const ClockOffset::Sample *ClockOffset::quickest() const
{
    if (m_samples.isEmpty())
        return nullptr;
    return &*std::min_element(m_samples.begin(), m_samples.end(),
        [](const Sample &a, const Sample &b) { return a.roundTripMs < b.roundTripMs; });
}

qint64 ClockOffset::offsetMs() const
{
    return m_samples.isEmpty() ? 0 : qint64(std::lround(m_estimateMs));
}

qint64 ClockOffset::roundTripMs() const
{
    const Sample *sample = quickest();
    return sample ? sample->roundTripMs : 0;
}
