// Prints what the change between two songs sounds like at the sound card (a 440 Hz song, then a 660 Hz one, recorded
// from the null sink's monitor with parec): the longest silence between them, when the second title showed against
// the moment its sound reached the sink's playout (the recording moved on by the sink's configured latency), and
// where each song stood by the player's own account then, with both songs cached; then the process's CPU over 30 s of
// a cached song and its memory after 10 s of playing; then the change again with the second song still downloading
// (served at 256 kB/s from a loopback server: its start has arrived before the first song ends, the rest has not).
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "testmusicservice.h"
#include "tonerecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <cmath>
#include <memory>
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

// Where the 440 Hz tone gives way to the 660 Hz one: the first of a few rising zero crossings in a row that come at
// the higher tone's period.
qsizetype pitchChangeAt(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    const double shortest = sampleRate / (toneHz * 1.5) * 0.8;
    const double longest = sampleRate / (toneHz * 1.5) * 1.2;
    qsizetype last = -1;
    qsizetype firstOfRun = -1;
    int run = 0;
    for (qsizetype i = 1; i < count; ++i) {
        if (!(samples[i - 1] < 0 && samples[i] >= 0 && std::abs(int(samples[i]) - int(samples[i - 1])) > 1000))
            continue;
        const qsizetype interval = last >= 0 ? i - last : 0;
        if (interval >= shortest && interval <= longest) {
            if (run++ == 0)
                firstOfRun = last;
            if (run >= 8)
                return firstOfRun;
        } else {
            run = 0;
        }
        last = i;
    }
    return -1;
}

struct Change
{
    qint64 silenceMs = -1;
    double titleAfterSoundMs = 0; // the second title against its sound at the sink's playout; positive: after it
    qint64 firstLastPosition = -1; // the first song's last position under its own title
    qint64 secondPosition = -1; // the second song's position when its title showed
    double arrivedPercent = -1; // how much of the second song's download had arrived when its title showed
};

Change measureChange(bool stillDownloading)
{
    std::unique_ptr<TestMusicService> service;
    if (stillDownloading) {
        service = std::make_unique<TestMusicService>();
        TestHttpResponse audio;
        audio.bytesPerSecond = 256000;
        audio.acceptRanges = true;
        service->addSong(QStringLiteral("b"), sineWav(40, toneHz * 1.5), audio);
    }
    PlaylistManager manager;
    manager.addSong(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("singer"), {}, {}, {});
    manager.addSong(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("singer"), {}, {}, {});
    writeTone(manager.playlist().at(0), toneHz, stillDownloading ? 6 : 4);
    if (!stillDownloading)
        writeTone(manager.playlist().at(1), toneHz * 1.5, 4);
    Change change;
    bool titleShown = false;
    QElapsedTimer clock;
    clock.start();
    qint64 titleNs = -1;
    QObject::connect(manager.engine(), &PlaybackEngine::positionChanged, &manager, [&](qint64 position) {
        if (manager.currentTitle() == QLatin1String("A"))
            change.firstLastPosition = position;
    });
    QObject::connect(&manager, &PlaylistManager::currentSongChanged, &manager, [&] {
        if (manager.currentTitle() == QLatin1String("B") && !titleShown) {
            titleShown = true;
            titleNs = clock.nsecsElapsed();
            change.secondPosition = manager.engine()->position();
            if (const auto stream = manager.engine()->stream())
                change.arrivedPercent
                    = 100.0 * double(stream->arrivedBytes()) / double(qMax<qint64>(1, stream->totalSize()));
        }
    });
    Recorder recorder;
    recorder.start(&clock);
    manager.playSongbyindex(0);
    QElapsedTimer waited;
    waited.start();
    // Until the second song has sounded for a while: its title may show before its sound.
    while (!(titleShown && manager.engine()->isPlaying() && manager.engine()->position() > 1000)
        && waited.elapsed() < 20000)
        wait(50);
    const qint64 sinkLatencyNs = configuredSinkLatencyUs() * 1000;
    const QByteArray raw = recorder.stop();
    const qsizetype changeSample = pitchChangeAt(raw);
    if (changeSample >= 0 && titleNs >= 0)
        change.titleAfterSoundMs = double(titleNs - recorder.sampleAtNs(changeSample) - sinkLatencyNs) / 1e6;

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

void printChanges(bool stillDownloading)
{
    std::printf("change between two songs at the sound card, the second one %s (%d runs):\n",
        stillDownloading ? "still downloading" : "cached", runs);
    for (int i = 0; i < runs; ++i) {
        const Change change = measureChange(stillDownloading);
        std::printf("  longest silence %4lld ms; second title shown %+6.1f ms after its sound, at %lld ms of it%s; "
                    "first song last at %lld ms of %d\n",
            qlonglong(change.silenceMs), change.titleAfterSoundMs, qlonglong(change.secondPosition),
            change.arrivedPercent >= 0
                ? qPrintable(QStringLiteral(" (%1 % of it arrived)").arg(change.arrivedPercent, 0, 'f', 0))
                : "",
            qlonglong(change.firstLastPosition), stillDownloading ? 6000 : 4000);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    printChanges(false);

    {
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
    }
    printChanges(true);
    return 0;
}
