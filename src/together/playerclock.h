// The local player's position as a clock. The backend reports its position in steps of a few hundred
// milliseconds, each a little late; between reports the position runs on with time, and of the recent reports
// the one furthest ahead of its time was the freshest.
#pragma once

#include <QList>
#include <QtGlobal>

class PlayerClock
{
public:
    // Reports this old are forgotten; one this far from the clock is a seek, and starts the clock again.
    static constexpr qint64 windowMs = 1000;
    static constexpr qint64 jumpMs = 300;

    void sample(qint64 positionMs, qint64 nowMs);
    void restart() { m_samples.clear(); }
    bool isRunning() const { return !m_samples.isEmpty(); }
    qint64 positionAt(qint64 nowMs) const;

private:
    struct Sample
    {
        qint64 nowMs;
        qint64 aheadMs; // position minus the time it was reported at
    };
    QList<Sample> m_samples; // oldest first
};
