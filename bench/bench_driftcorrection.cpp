// Two ways to bring a room member that has fallen 400 ms behind back to its room: one seek, or playing faster for a
// while. Per way, a few times over: the time until the player is within 100 ms of the room and stays there, where it
// ends, and what reaches the sound card meanwhile (a 440 Hz tone recorded from the null sink's monitor with parec):
// silences and their longest, and how long and how far the pitch leaves 440 Hz. Positions are the backend's, smoothed
// as the room client smooths them.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"
#include "together/playerclock.h"

#include "tonerecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

using namespace ToneRecording;

namespace {

constexpr qint64 behindMs = 400;
constexpr qint64 closeMs = 100;
constexpr qint64 watchMs = 4000;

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
    qint64 settledMs = -1; // from the correction until within closeMs for good
    qint64 endOffsetMs = 0;
    Heard heard;
};

// rate 0: one seek to the room's position; otherwise that rate until the room is caught up.
Outcome correct(const QString &path, double rate)
{
    PlaybackEngine engine;
    engine.playFile(path, true);
    QElapsedTimer monotonic;
    monotonic.start();
    PlayerClock clock;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] { clock.sample(engine.position(), monotonic.elapsed()); });
    QObject::connect(&engine, &PlaybackEngine::positionChanged, [&](qint64 position) {
        if (engine.isPlaying())
            clock.sample(position, monotonic.elapsed());
    });
    wait(3000);
    sampler.start();
    wait(1000);

    Recorder recorder;
    recorder.start();

    const qint64 start = monotonic.elapsed();
    const qint64 roomAtStart = clock.positionAt(start) + behindMs;
    const auto offset = [&](qint64 now) { return clock.positionAt(now) - (roomAtStart + now - start); };
    if (rate == 0) {
        clock.restart();
        engine.seek(roomAtStart);
    } else {
        engine.setPlaybackRate(rate);
    }
    Outcome outcome;
    bool fast = rate != 0;
    for (qint64 now = start; now - start < watchMs; now = monotonic.elapsed()) {
        wait(20);
        now = monotonic.elapsed();
        if (fast && clock.isRunning() && offset(now) >= -closeMs / 10) {
            fast = false;
            engine.setPlaybackRate(1.0);
        }
        const bool close = clock.isRunning() && std::abs(offset(now)) <= closeMs;
        if (!close)
            outcome.settledMs = -1;
        else if (outcome.settledMs < 0)
            outcome.settledMs = now - start;
    }
    outcome.endOffsetMs = offset(monotonic.elapsed());
    outcome.heard = listen(recorder.stop());
    engine.clear();
    return outcome;
}

QString method(double rate)
{
    return rate == 0 ? QStringLiteral("seek") : QStringLiteral("rate %1").arg(rate, 0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false\nqt.multimedia*=false"));
    QTemporaryFile file(QStringLiteral("bench_driftcorrection_XXXXXX.wav"));
    file.open();
    file.write(sineWav(30));
    file.flush();

    constexpr int tries = 3;
    std::printf("player %lld ms behind its room; %d tries each; watched for %lld ms; tone %.0f Hz\n",
        static_cast<long long>(behindMs), tries, static_cast<long long>(watchMs), toneHz);
    std::printf("%-10s %12s %12s %10s %14s %12s %12s\n", "way", "settled", "ends at", "silences", "longest silence",
        "off pitch", "highest");
    for (const double rate : { 0.0, 1.1, 1.25, 1.5 }) {
        for (int i = 0; i < tries; ++i) {
            const Outcome o = correct(file.fileName(), rate);
            std::printf("%-10s %9lld ms %9lld ms %10d %11lld ms %9lld ms %9.0f Hz\n", qPrintable(method(rate)),
                static_cast<long long>(o.settledMs), static_cast<long long>(o.endOffsetMs), o.heard.silences,
                static_cast<long long>(o.heard.longestSilenceMs), static_cast<long long>(o.heard.offPitchMs),
                o.heard.highestHz);
            std::fflush(stdout);
        }
    }
    return 0;
}
