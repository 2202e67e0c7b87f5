// How closely the player's position follows what the sound card plays: a song of ticks (a short tone at the start of
// every second) plays on the null sink, whose monitor is recorded with parec; at the moment each tick's onset reached
// the monitor, the position (PlaybackEngine::position(), sampled every 2 ms, as the room sync asks for it) should read
// that whole second. Per round: the error of the ticks from 0.5 s after the start, after a seek and after a resume
// from a pause (mean and largest), and the position itself after the resume: its largest step between two samples
// beyond the time between them (a jump) and the longest it stood still while playing (a freeze); and the pause: the
// step from the position carried just before it to where it stands 0.2 s into it, and how far it moves after that.
// Positive errors: the position is ahead of the sound. The null sink's monitor has each sample the sink's configured
// latency before the sink plays it (read with pactl at the end of each round): the errors are given against the
// sink's playout (the recorded onset moved on by that latency), and the first column once more as recorded.
//   bench_position [ROUNDS]    (default 3)
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"

#include "tonerecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ToneRecording;

namespace {

struct Sample
{
    qint64 ns;
    qint64 position;
    bool playing;
};

// The position at a moment between two samples, as a straight line between them.
double positionAt(const std::vector<Sample> &samples, qint64 ns)
{
    const auto after = std::lower_bound(
        samples.cbegin(), samples.cend(), ns, [](const Sample &s, qint64 t) { return s.ns < t; });
    if (after == samples.cbegin() || after == samples.cend())
        return -1;
    const Sample &a = *(after - 1);
    const Sample &b = *after;
    return double(a.position) + double(b.position - a.position) * double(ns - a.ns) / double(qMax<qint64>(1, b.ns - a.ns));
}

struct Errors
{
    std::vector<double> ms;
    QString text(double shiftMs = 0) const
    {
        if (ms.empty())
            return QStringLiteral("no ticks");
        double sum = 0, largest = 0;
        for (const double recorded : ms) {
            const double e = recorded + shiftMs;
            sum += e;
            largest = std::abs(e) > std::abs(largest) ? e : largest;
        }
        return QStringLiteral("%1 / %2 ms (%3 ticks)")
            .arg(sum / double(ms.size()), 6, 'f', 1)
            .arg(largest, 6, 'f', 1)
            .arg(ms.size());
    }
};

struct Round
{
    Errors start, seek, resume;
    qint64 jumpMs = 0;
    qint64 freezeMs = 0;
    qint64 pauseStepMs = 0;
    qint64 pauseCreepMs = 0;
    double sinkLatencyMs = 0;
};

Round measure(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    Recorder recorder;
    recorder.start(&clock);

    PlaybackEngine engine;
    std::vector<Sample> samples;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(2);
    QObject::connect(&sampler, &QTimer::timeout,
        [&] { samples.push_back({ clock.nsecsElapsed(), engine.position(), engine.isPlaying() }); });
    sampler.start();

    engine.playFile(path, true);
    const auto waitForPosition = [&](qint64 ms) {
        QElapsedTimer waited;
        waited.start();
        while (engine.position() < ms && waited.elapsed() < 10000)
            wait(5);
    };
    waitForPosition(5600);
    const qint64 seekNs = clock.nsecsElapsed();
    engine.seek(12300);
    wait(100);
    waitForPosition(15500);
    const qint64 pauseNs = clock.nsecsElapsed();
    engine.pause();
    wait(1000);
    const qint64 resumeNs = clock.nsecsElapsed();
    engine.play();
    waitForPosition(19300);
    sampler.stop();
    const qint64 sinkLatencyUs = configuredSinkLatencyUs();
    const QByteArray recording = recorder.stop();
    engine.clear();

    Round round;
    round.sinkLatencyMs = double(std::max<qint64>(0, sinkLatencyUs)) / 1000.0;
    for (const qsizetype onset : onsetsOf(recording)) {
        const qint64 ns = recorder.sampleAtNs(onset);
        const double position = positionAt(samples, ns);
        if (position < 0)
            continue;
        const double second = std::round(position / 1000.0);
        const double error = position - second * 1000.0;
        if (ns < seekNs && second >= 1)
            round.start.ms.push_back(error);
        else if (ns > seekNs && ns < resumeNs && second >= 13)
            round.seek.ms.push_back(error);
        else if (ns > resumeNs && second >= 16)
            round.resume.ms.push_back(error);
    }
    // The pause: where the position stands against where it was carried to just before, and how it moves while paused.
    {
        const auto before = std::lower_bound(samples.cbegin(), samples.cend(), pauseNs, [](const Sample &s, qint64 t) { return s.ns < t; });
        const auto during = std::lower_bound(samples.cbegin(), samples.cend(), pauseNs + 200000000, [](const Sample &s, qint64 t) { return s.ns < t; });
        const auto end = std::lower_bound(samples.cbegin(), samples.cend(), resumeNs, [](const Sample &s, qint64 t) { return s.ns < t; });
        if (before != samples.cbegin() && during != samples.cend() && end != samples.cbegin()) {
            round.pauseStepMs = during->position - (before - 1)->position;
            round.pauseCreepMs = (end - 1)->position - during->position;
        }
    }
    // After the resume: steps beyond the time passed, and the longest the position stood while playing.
    qint64 stillSinceNs = -1;
    for (size_t i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        if (a.ns < resumeNs || !a.playing || !b.playing) {
            stillSinceNs = -1;
            continue;
        }
        const qint64 beyond = (b.position - a.position) - (b.ns - a.ns) / 1000000;
        round.jumpMs = std::max(round.jumpMs, beyond);
        if (b.position == a.position) {
            if (stillSinceNs < 0)
                stillSinceNs = a.ns;
            round.freezeMs = std::max(round.freezeMs, (b.ns - stillSinceNs) / 1000000);
        } else {
            stillSinceNs = -1;
        }
    }
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.*.debug=false\nkorvel.*.info=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryFile file(QStringLiteral("bench_position_XXXXXX.wav"));
    file.open();
    file.write(tickWav(30));
    file.flush();

    std::printf("position against the sound card, error at each tick's onset: mean / largest\n");
    std::printf("%-6s %-28s %-28s %-28s %-28s %8s %8s %8s %8s %8s\n", "round", "from 0.5 s after the start",
        "after a seek", "after a resume", "start, as recorded", "sink", "jump", "freeze", "pause", "creep");
    const auto ms = [](qint64 v) { return QStringLiteral("%1 ms").arg(v); };
    for (int i = 0; i < rounds; ++i) {
        const Round r = measure(file.fileName());
        const double shift = r.sinkLatencyMs;
        std::printf("%-6d %-28s %-28s %-28s %-28s %5.1f ms %8s %8s %8s %8s\n", i + 1, qPrintable(r.start.text(shift)),
            qPrintable(r.seek.text(shift)), qPrintable(r.resume.text(shift)), qPrintable(r.start.text()), shift,
            qPrintable(ms(r.jumpMs)), qPrintable(ms(r.freezeMs)), qPrintable(ms(r.pauseStepMs)),
            qPrintable(ms(r.pauseCreepMs)));
        std::fflush(stdout);
    }
    return 0;
}
