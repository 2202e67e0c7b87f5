// Prints what the change between two cached songs sounds like at the sound card (a 440 Hz song, then a 660 Hz one,
// recorded from the null sink's monitor with parec): the longest silence between them, and how far the title change
// lies from the start of the second song's sound. Then the process's CPU over 30 s of a cached song, and its memory
// after 10 s of playing.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "playback/playbackengine.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "tonerecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>

using namespace ToneRecording;

namespace {

constexpr int runs = 3;

bool writeTone(const SongInfo &song, double hz, int seconds)
{
    QFile file(PlaylistManager::audioCachePath(song));
    return file.open(QIODevice::WriteOnly) && file.write(sineWav(seconds, hz)) > 0;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed();
    }
    return {};
}

struct Change
{
    qint64 silenceMs = -1;
    qint64 titleAfterSoundMs = 0; // positive: the title changed after the second song's sound began
};

Change measureChange()
{
    PlaylistManager manager;
    manager.addSong(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("singer"), {}, {}, {});
    manager.addSong(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("singer"), {}, {}, {});
    writeTone(manager.playlist().at(0), toneHz, 4);
    writeTone(manager.playlist().at(1), toneHz * 1.5, 4);
    QElapsedTimer clock;
    qint64 titleAt = -1;
    QObject::connect(&manager, &PlaylistManager::currentSongChanged, &manager, [&] {
        if (manager.currentTitle() == QLatin1String("B") && titleAt < 0)
            titleAt = clock.elapsed();
    });
    Recorder recorder;
    recorder.start();
    clock.start(); // the recording's first sample, give or take the recorder's latency
    manager.playSongbyindex(0);
    QElapsedTimer waited;
    waited.start();
    while (titleAt < 0 && waited.elapsed() < 20000)
        wait(100);
    wait(1500);
    const QByteArray raw = recorder.stop();

    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    constexpr qsizetype window = sampleRate / 100;
    const qsizetype windows = raw.size() / 2 / window;
    QList<bool> silent;
    QList<double> pitch;
    for (qsizetype w = 0; w < windows; ++w) {
        double energy = 0;
        for (qsizetype i = w * window; i < (w + 1) * window; ++i)
            energy += double(samples[i]) * samples[i];
        silent << (std::sqrt(energy / window) < 1000);
    }
    constexpr qsizetype pitchWindow = 4 * window;
    Change change;
    const qsizetype first = silent.indexOf(false);
    const qsizetype last = silent.lastIndexOf(false);
    qint64 run = 0;
    change.silenceMs = 0;
    for (qsizetype w = first; first >= 0 && w <= last; ++w) {
        run = silent.at(w) ? run + 10 : 0;
        change.silenceMs = qMax(change.silenceMs, run);
    }
    // The second song's sound: the first stretch after the first one's end whose pitch is nearer 660 than 440 Hz.
    for (qsizetype w = qMax<qsizetype>(first, 0); w + 4 <= windows; ++w) {
        const double hz = frequencyOf(samples + w * window, pitchWindow);
        if (!silent.at(w) && hz > toneHz * 1.25) {
            change.titleAfterSoundMs = titleAt - w * 10;
            break;
        }
    }
    return change;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    std::printf("change between two cached songs at the sound card (%d runs):\n", runs);
    for (int i = 0; i < runs; ++i) {
        const Change change = measureChange();
        std::printf("  longest silence %4lld ms; title shown %+5lld ms from the second song's sound\n",
            qlonglong(change.silenceMs), qlonglong(change.titleAfterSoundMs));
        std::fflush(stdout);
    }

    PlaylistManager manager;
    manager.addSong(QStringLiteral("long"), QStringLiteral("long"), QStringLiteral("singer"), {}, {}, {});
    writeTone(manager.playlist().at(0), toneHz, 60);
    const double before = processCpuSeconds();
    manager.playSongbyindex(0);
    wait(10000);
    std::printf("memory after 10 s of a cached song: RSS %s, peak %s\n", statusField("VmRSS:").constData(),
        statusField("VmHWM:").constData());
    wait(20000);
    const double used = processCpuSeconds() - before;
    std::printf("CPU over 30 s of a cached song: %.2f s (%.1f %% of one core), at %lld ms\n", used, used * 100 / 30,
        qlonglong(manager.engine()->position()));
    return 0;
}
