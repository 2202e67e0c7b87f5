// A room member that has drifted from its room, brought back by the room client's DriftCorrector: 400 ms behind
// (a seek, then speed), 60 ms behind and 60 ms ahead (speed alone). Per case, a few times over: the time until the
// player is within 20 ms of the room and stays there, where it ends, the seeks, the speeds played at and how often the
// speed left or came back to 1.0, how often mpv swapped its pitch filter in or out (left to mpv, and kept in the
// chain as the room client keeps it), and what reaches the sound card meanwhile (a 440 Hz tone recorded from the null
// sink's monitor with parec): silences and their longest, and how long and how far the pitch leaves 440 Hz.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"
#include "together/driftcorrector.h"

#include "tonerecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

using namespace ToneRecording;

namespace {

constexpr qint64 behindMs = 400;
constexpr qint64 watchMs = 6000;

// What the recorder heard: silences of 10 ms windows, and the pitch of 50 ms windows from rising zero crossings.
struct Heard
{
    int silences = 0;
    qint64 longestSilenceMs = 0;
    qint64 offPitchMs = 0; // more than 15 Hz from the tone
    double highestHz = 0;
};

Heard listen(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    constexpr qsizetype window = sampleRate / 100;
    Heard heard;
    qint64 silentRun = 0;
    for (qsizetype from = 0; from + window <= count; from += window) {
        double energy = 0;
        for (qsizetype i = from; i < from + window; ++i)
            energy += double(samples[i]) * samples[i];
        const bool silent = std::sqrt(energy / window) < 1000;
        if (silent && silentRun == 0)
            ++heard.silences;
        silentRun = silent ? silentRun + 10 : 0;
        heard.longestSilenceMs = std::max(heard.longestSilenceMs, silentRun);
    }
    // 100 ms windows: one crossing more or less is 10 Hz.
    constexpr qsizetype pitchWindow = sampleRate / 10;
    for (qsizetype from = 0; from + pitchWindow <= count; from += pitchWindow) {
        const double hz = frequencyOf(samples + from, pitchWindow);
        // A window with a silence in it counts fewer crossings; the silences are counted above.
        if (hz < toneHz - 40)
            continue;
        heard.highestHz = std::max(heard.highestHz, hz);
        if (std::abs(hz - toneHz) > 15)
            heard.offPitchMs += 100;
    }
    return heard;
}

struct Outcome
{
    qint64 settledMs = -1; // from the start until within DriftCorrector::toleranceMs for good
    qint64 endOffsetMs = 0;
    int seeks = 0;
    int speedSwitches = 0; // the speed leaving 1.0 or coming back to it
    int filterChanges = 0; // mpv adding or removing its pitch filter
    double slowest = 1.0;
    double fastest = 1.0;
    Heard heard;
};

// The room runs on from `offsetMs` ahead of the player (negative: the player is ahead); the corrector is asked every
// checkMs, as the room client asks it.
Outcome correct(const QString &path, qint64 offsetMs, bool filterKept)
{
    constexpr qint64 checkMs = 100;
    PlaybackEngine engine;
    engine.setPitchFilterKept(filterKept);
    engine.playFile(path, true);
    QElapsedTimer monotonic;
    monotonic.start();
    wait(3000);

    Recorder recorder;
    recorder.start();

    DriftCorrector corrector;
    const qint64 start = monotonic.elapsed();
    const qint64 roomAtStart = engine.position() + offsetMs;
    const auto room = [&](qint64 now) { return roomAtStart + now - start; };
    Outcome outcome;
    double rate = 1.0;
    for (qint64 now = start; now - start < watchMs; now = monotonic.elapsed()) {
        const qint64 drift = engine.position() - room(now);
        const DriftCorrector::Step step = corrector.check(drift, room(now), now, engine.isBuffering());
        if ((step.rate == 1.0) != (rate == 1.0))
            ++outcome.speedSwitches;
        rate = step.rate;
        engine.setPlaybackRate(rate);
        outcome.slowest = std::min(outcome.slowest, rate);
        outcome.fastest = std::max(outcome.fastest, rate);
        if (step.seekTo)
            engine.seek(*step.seekTo);
        const bool close = std::abs(drift) <= DriftCorrector::toleranceMs;
        if (!close)
            outcome.settledMs = -1;
        else if (outcome.settledMs < 0)
            outcome.settledMs = now - start;
        wait(int(checkMs));
    }
    outcome.endOffsetMs = engine.position() - room(monotonic.elapsed());
    outcome.seeks = corrector.seeks();
    outcome.filterChanges = engine.speedFilterChanges();
    outcome.heard = listen(recorder.stop());
    engine.clear();
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false"));
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/bench_driftcorrection_XXXXXX.wav"));
    file.open();
    file.write(sineWav(30));
    file.flush();

    constexpr int tries = 3;
    std::printf("%d tries each; watched for %lld ms; settled: within %lld ms for good; tone %.0f Hz\n", tries,
        static_cast<long long>(watchMs),
        static_cast<long long>(DriftCorrector::toleranceMs), toneHz);
    std::printf("%-12s %-13s %10s %10s %6s %9s %8s %13s %9s %14s %10s %9s\n", "player", "pitch filter", "settled",
        "ends at", "seeks", "switches", "swapped", "speeds", "silences", "longest silence", "off pitch", "highest");
    for (const qint64 offset : { behindMs, 60LL, -60LL }) {
        for (const bool kept : { false, true }) {
            for (int i = 0; i < tries; ++i) {
                const Outcome o = correct(file.fileName(), offset, kept);
                std::printf("%-12s %-13s %7lld ms %7lld ms %6d %9d %8d %6.3f-%5.3f %9d %11lld ms %7lld ms %6.0f Hz\n",
                    qPrintable(QStringLiteral("%1 ms %2").arg(std::abs(offset)).arg(offset > 0 ? "behind" : "ahead")),
                    kept ? "kept" : "left to mpv", static_cast<long long>(o.settledMs),
                    static_cast<long long>(o.endOffsetMs), o.seeks, o.speedSwitches, o.filterChanges, o.slowest,
                    o.fastest, o.heard.silences, static_cast<long long>(o.heard.longestSilenceMs),
                    static_cast<long long>(o.heard.offPitchMs), o.heard.highestHz);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
