// Prints what the change between two cached songs sounds like at the sound card (a 440 Hz song, then a 660 Hz one,
// recorded from the null sink's monitor with parec): the longest silence between them, and where each song stood by
// the player's own account when the second title showed. Then the process's CPU over 30 s of a cached song, and its
// memory after 10 s of playing.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"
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
    qint64 firstLastPosition = -1; // the first song's last position under its own title
    qint64 secondPosition = -1; // the second song's position when its title showed
};

Change measureChange()
{
    PlaylistManager manager;
    manager.addSong(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("singer"), {}, {}, {});
    manager.addSong(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("singer"), {}, {}, {});
    writeTone(manager.playlist().at(0), toneHz, 4);
    writeTone(manager.playlist().at(1), toneHz * 1.5, 4);
    Change change;
    bool titleShown = false;
    QObject::connect(manager.engine(), &PlaybackEngine::positionChanged, &manager, [&](qint64 position) {
        if (manager.currentTitle() == QLatin1String("A"))
            change.firstLastPosition = position;
    });
    QObject::connect(&manager, &PlaylistManager::currentSongChanged, &manager, [&] {
        if (manager.currentTitle() == QLatin1String("B") && !titleShown) {
            titleShown = true;
            change.secondPosition = manager.engine()->position();
        }
    });
    Recorder recorder;
    recorder.start();
    manager.playSongbyindex(0);
    QElapsedTimer waited;
    waited.start();
    while (!titleShown && waited.elapsed() < 20000)
        wait(100);
    wait(1500);
    const QByteArray raw = recorder.stop();

    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    constexpr qsizetype window = sampleRate / 100;
    const qsizetype windows = raw.size() / 2 / window;
    QList<bool> silent;
    for (qsizetype w = 0; w < windows; ++w) {
        double energy = 0;
        for (qsizetype i = w * window; i < (w + 1) * window; ++i)
            energy += double(samples[i]) * samples[i];
        silent << (std::sqrt(energy / window) < 1000);
    }
    const qsizetype first = silent.indexOf(false);
    const qsizetype last = silent.lastIndexOf(false);
    qint64 run = 0;
    change.silenceMs = 0;
    for (qsizetype w = first; first >= 0 && w <= last; ++w) {
        run = silent.at(w) ? run + 10 : 0;
        change.silenceMs = qMax(change.silenceMs, run);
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
        std::printf("  longest silence %4lld ms; second title shown at %lld ms of it, first song last at %lld ms of "
                    "4000\n",
            qlonglong(change.silenceMs), qlonglong(change.secondPosition), qlonglong(change.firstLastPosition));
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
