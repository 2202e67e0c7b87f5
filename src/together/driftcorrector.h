// How a member that has drifted from its room's clock is brought back without being heard. Small drifts are made up
// by playing a little faster or slower (the pitch kept) until the member has caught up; only a large one is a seek,
// which a listener hears as a skip. Pure decisions: the caller measures the offset and applies the answer.
#pragma once

#include <QtGlobal>

#include <optional>

class DriftCorrector
{
public:
    // A correction begins beyond toleranceMs and goes on until within caughtUpMs (or past the room), so that an
    // offset wavering around the tolerance does not switch the speed to and fro.
    static constexpr qint64 toleranceMs = 20;
    static constexpr qint64 caughtUpMs = 5;
    // From this far off the drift is too long to play away unheard: one seek.
    static constexpr qint64 seekFromMs = 150;
    // The speed stays within 1 ± maxRateChange; inside it, it makes up the drift in about rateHorizonMs.
    static constexpr double maxRateChange = 0.03;
    static constexpr qint64 rateHorizonMs = 1000;
    // A seek is judged once the player has had this long to play at the new place; a start, once its first sound
    // has had this long to reach the output.
    static constexpr qint64 seekSettleMs = 600;
    static constexpr qint64 startSettleMs = 300;
    // Seeks are learned to land this far behind their target at most.
    static constexpr qint64 maxSeekLeadMs = 300;

    struct Step
    {
        double rate = 1.0;
        std::optional<qint64> seekTo; // a position in the song
    };

    // offsetMs: what the member plays now minus where the room is (negative: behind); roomMs: where the room is.
    // nowMs: a monotonic clock. While the player buffers nothing is corrected and the speed is 1.
    Step check(qint64 offsetMs, qint64 roomMs, qint64 nowMs, bool buffering);

    // A new song, a resume, a pause: what was being corrected is over; seeks learned and counted stay.
    void restart();
    // The player has just started to play: like a seek, it is judged once it has had startSettleMs to get going,
    // and where it stands then tells how far ahead of the room the next start should aim.
    void started(qint64 nowMs);

    double rate() const { return m_rate; }
    bool isCorrecting() const { return m_direction != 0; }
    int seeks() const { return m_seeks; }
    qint64 seekLeadMs() const { return m_seekLeadMs; }
    qint64 startLeadMs() const { return m_startLeadMs; }

private:
    Step steady();
    static double rateFor(qint64 offsetMs);
    static qint64 learnt(qint64 leadMs, qint64 offsetMs);

    double m_rate = 1.0;
    int m_direction = 0; // -1: catching up from behind, 1: letting the room catch up, 0: not correcting
    // A seek or a start settling since then; its landing tells how far ahead the next one of its kind should aim.
    std::optional<qint64> m_seekAtMs;
    bool m_settlingStart = false;
    qint64 m_seekLeadMs = 0;
    qint64 m_startLeadMs = 0;
    int m_seeks = 0;
};
