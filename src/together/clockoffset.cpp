#include "clockoffset.h"

#include <algorithm>

void ClockOffset::addSample(qint64 sentMs, qint64 serverMs, qint64 receivedMs)
{
    const qint64 roundTrip = receivedMs - sentMs;
    // An answer to a heartbeat of another connection or a clock that jumped back.
    if (roundTrip < 0)
        return;
    // The server read its clock somewhere within the round trip; the middle is the best guess.
    m_samples.append({ serverMs - (sentMs + roundTrip / 2), roundTrip });
    if (m_samples.size() > keptSamples)
        m_samples.removeFirst();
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
    const Sample *sample = quickest();
    return sample ? sample->offsetMs : 0;
}

qint64 ClockOffset::roundTripMs() const
{
    const Sample *sample = quickest();
    return sample ? sample->roundTripMs : 0;
}
