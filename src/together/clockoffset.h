// The offset between the room server's clock and this machine's, from heartbeat round trips. A sample that took
// long on the way was delayed in one direction more than the other, so only the quickest recent round trips count,
// as NTP clients do it; every sample about as quick as the quickest moves the estimate a little, so that two clocks
// that run apart are followed between the quickest samples.
#pragma once

#include <QList>
#include <QtGlobal>

class ClockOffset
{
public:
    // Round trips remembered; the quickest of them gives the estimate.
    static constexpr int keptSamples = 8;
    // A sample this close to the quickest round trip re-estimates; each moves the estimate by this share of the way.
    static constexpr qint64 quickMarginMs = 10;
    static constexpr double smoothing = 0.25;

    // A heartbeat sent at sentMs (local clock), answered with the server's serverMs, received at receivedMs.
    void addSample(qint64 sentMs, qint64 serverMs, qint64 receivedMs);
    void reset()
    {
        m_samples.clear();
        m_estimateMs = 0;
    }

    bool hasEstimate() const { return !m_samples.isEmpty(); }
    // Server clock minus local clock.
    qint64 offsetMs() const;
    qint64 roundTripMs() const;
    qint64 serverNow(qint64 localMs) const { return localMs + offsetMs(); }

private:
    struct Sample
    {
        qint64 offsetMs;
        qint64 roundTripMs;
    };
    const Sample *quickest() const;

    QList<Sample> m_samples; // oldest first
    double m_estimateMs = 0;
};
