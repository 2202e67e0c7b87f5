// Prints how long an uncached song takes to start against a throttled loopback service (beside the 512000-byte lower
// bound at that rate), how long a cached song takes, what one position update costs with a long KRC lyric, how long
// a seek takes to sound inside and past the arrived part (with a ranged request and by waiting for the download), and
// the process's CPU while a throttled download plays. First, the first song of the run, which opens the player library.
// Needs an audio device: run it with scripts/pulse-null.sh on a headless machine.
#include "backgroundhttpserver.h"
#include "player/audiocachedownload.h"
#include "player/playbackengine.h"
#include "playback/playlistmanager.h"
#include "testaudio.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int runsPerCase = 3;
// --trace: what the engine reports after each seek, as it happens.
bool tracing = false;

PlaybackEngine *playerOf(PlaylistManager &manager)
{
    return manager.engine();
}

// Milliseconds from playSongbyindex until the player plays, and until it reports the first position past 0 (the
// audio is moving); -1 after a time-out.
struct StartTimes
{
    double playing = -1;
    double moving = -1;
};

StartTimes timeToPlaying(PlaylistManager &manager, int index)
{
    QEventLoop loop;
    QElapsedTimer clock;
    StartTimes times;
    PlaybackEngine *player = playerOf(manager);
    QTimer poll;
    poll.setInterval(1);
    const auto playing = QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (player->isPlaying() && times.playing < 0)
            times.playing = double(clock.nsecsElapsed()) / 1e6;
    });
    poll.start();
    const auto moving = QObject::connect(player, &PlaybackEngine::positionChanged, &loop, [&](qint64 position) {
        if (position > 0 && times.playing >= 0 && times.moving < 0) {
            times.moving = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    manager.playSongbyindex(index);
    if (times.moving < 0)
        loop.exec();
    QObject::disconnect(playing);
    QObject::disconnect(moving);
    return times;
}

QString numbered(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

void benchmarkUncached(TestHttpServer &server, const TestEnvironment &environment, const QByteArray &audio)
{
    struct Rate
    {
        const char *name;
        qint64 bytesPerSecond;
    };
    const Rate rates[] = { { "256 kB/s", 256000 }, { "1 MB/s", 1000000 }, { "unthrottled", 0 } };
    std::printf("uncached song, from playSongbyindex (mean of %d runs each):\n", runsPerCase);
    int song = 0;
    for (const Rate &rate : rates) {
        StartTimes total { 0, 0 };
        for (int run = 0; run < runsPerCase; ++run, ++song) {
            environment.clearCache();
            const QString hash = numbered("h", song);
            TestHttpResponse audioAnswer;
            audioAnswer.body = audio;
            audioAnswer.bytesPerSecond = rate.bytesPerSecond;
            server.setResponse(QStringLiteral("/audio/") + hash, audioAnswer);
            server.setResponse(QStringLiteral("/api/song/url"),
                TestHttpResponse::json(
                    QStringLiteral("{\"url\":[\"%1\"]}").arg(server.url(QStringLiteral("/audio/") + hash)).toUtf8()));
            PlaylistManager manager;
            manager.addSong(numbered("song", song), hash, QStringLiteral("singer"), {}, {}, {});
            const StartTimes times = timeToPlaying(manager, manager.playlistcount() - 1);
            total.playing += times.playing;
            total.moving += times.moving;
        }
        const double bound = rate.bytesPerSecond > 0 ? 512000.0 * 1000 / double(rate.bytesPerSecond) : 0;
        const double playing = total.playing / runsPerCase;
        std::printf("  %-12s playing %7.1f ms, first position %7.1f ms   (lower bound for 512000 bytes: %6.1f ms; "
                    "playing %5.1f ms above it)\n",
            rate.name, playing, total.moving / runsPerCase, bound, playing - bound);
    }
}

// Appends a song that has its audio in the cache already.
bool addCachedSong(PlaylistManager &manager, const QString &hash, const QByteArray &audio)
{
    manager.addSong(hash, hash, QStringLiteral("singer"), {}, {}, {});
    QFile file(PlaylistManager::audioCachePath(manager.playlist().constLast()));
    return file.open(QIODevice::WriteOnly) && file.write(audio) == audio.size();
}

// The first song of a run also opens libmpv and starts mpv (on a thread of their own): one run, in a fresh process.
void benchmarkFirstSongOfTheRun(const QByteArray &audio)
{
    PlaylistManager manager;
    if (!addCachedSong(manager, QStringLiteral("first"), audio))
        return;
    const StartTimes times = timeToPlaying(manager, manager.playlistcount() - 1);
    std::printf("first cached song of the run (opens libmpv): playing %.1f ms, first position %.1f ms\n", times.playing,
        times.moving);
}

void benchmarkCached(const QByteArray &audio)
{
    PlaylistManager manager;
    if (!addCachedSong(manager, QStringLiteral("cached"), audio))
        return;
    StartTimes total { 0, 0 };
    for (int run = 0; run < runsPerCase; ++run) {
        const StartTimes times = timeToPlaying(manager, manager.playlistcount() - 1);
        total.playing += times.playing;
        total.moving += times.moving;
    }
    std::printf("cached song, from playSongbyindex: playing %.1f ms, first position %.1f ms (mean of %d)\n",
        total.playing / runsPerCase, total.moving / runsPerCase, runsPerCase);
}

QString krcLyric(int lines)
{
    QString text;
    for (int line = 0; line < lines; ++line) {
        const qint64 start = qint64(line) * 4000;
        text += QStringLiteral("[%1,4000]").arg(start);
        for (int word = 0; word < 8; ++word)
            text += QStringLiteral("<%1,500,0>字").arg(word * 500);
        text += QLatin1Char('\n');
    }
    return text;
}

void benchmarkPositionUpdate(const QByteArray &audio)
{
    PlaylistManager manager;
    if (!addCachedSong(manager, QStringLiteral("lyric"), audio))
        return;
    manager.saveLyricToCache(QStringLiteral("lyric"), krcLyric(200));
    timeToPlaying(manager, manager.playlistcount() - 1);
    manager.playstop(); // paused: only the updates sent here arrive
    QCoreApplication::processEvents();
    PlaybackEngine *player = playerOf(manager);
    constexpr int updates = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < updates; ++i)
        Q_EMIT player->positionChanged((qint64(i) * 40) % (200 * 4000)); // 25 updates a second of song
    const double perUpdate = double(clock.nsecsElapsed()) / updates / 1000.0;
    std::printf("one position update with a 200-line KRC lyric (%lld lines parsed): %.2f us\n",
        qlonglong(manager.LyricLine_get().size()), perUpdate);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Milliseconds from the seek until the position shown has moved on from the target while playing, and until the
// sound started there by that report (the position follows the sound card to a few milliseconds: bench_position).
struct SeekTimes
{
    double shown = -1;
    double sounded = -1;
};

SeekTimes seekToSound(AudioCacheDownload::SeekStrategy strategy, bool pastTheArrivedPart, BackgroundHttpServer &server)
{
    TestHttpResponse answer;
    answer.body = TestAudio::melodyWav(30000);
    answer.bytesPerSecond = 256000;
    answer.acceptRanges = true;
    server.setResponse(QStringLiteral("/seek"), answer);
    AudioCacheDownload download(QString(), QUrl(server.url(QStringLiteral("/seek"))));
    download.setSeekStrategy(strategy);
    download.start();
    PlaybackEngine engine;
    QEventLoop loop;
    QElapsedTimer clock;
    SeekTimes times;
    qint64 target = -1;
    QObject::connect(&download, &AudioCacheDownload::progressed, &loop, [&] {
        if (!engine.hasSource() && download.bytesWritten() >= 512000)
            engine.playStream(download.stream(), QUrl(QStringLiteral("bench:seek")), true);
    });
    const auto note = [&](const char *what, qint64 value) {
        if (tracing && target >= 0)
            std::printf("    %8.1f ms  %-10s %8lld  playing %d buffering %d seeking %d arrived at target %lld\n",
                double(clock.nsecsElapsed()) / 1e6, what, qlonglong(value), engine.isPlaying(), engine.isBuffering(),
                engine.isSeeking(),
                qlonglong(download.stream()->runFrom(target * TestAudio::bytesPerSecond / 1000)));
    };
    QObject::connect(&engine, &PlaybackEngine::bufferingChanged, &loop, [&](bool on) { note("buffering", on); });
    qint64 reported = -1;
    QObject::connect(&download, &AudioCacheDownload::progressed, &loop, [&] {
        const qint64 there = target >= 0 ? download.stream()->runFrom(target * TestAudio::bytesPerSecond / 1000) : -1;
        if (there > 0 && reported <= 0)
            note("bytes", there);
        reported = there;
    });
    QObject::connect(&engine, &PlaybackEngine::positionChanged, &loop, [&](qint64 position) {
        note("position", position);
        if (target < 0 && position >= 1000) {
            // Inside: a second back from the arrived part's end; past: near the end of the song.
            const qint64 arrivedMs = download.stream()->runFrom(0) * 1000 / TestAudio::bytesPerSecond;
            target = pastTheArrivedPart ? 25000 : arrivedMs - 1000;
            clock.start();
            engine.seek(target);
        } else if (target >= 0 && position > target + 30 && engine.isPlaying() && times.shown < 0) {
            times.shown = double(clock.nsecsElapsed()) / 1e6;
            times.sounded = times.shown - double(position - target) / engine.playbackRate();
            loop.quit();
        }
    });
    QTimer::singleShot(40000, &loop, &QEventLoop::quit);
    loop.exec();
    return times;
}

void benchmarkSeeks()
{
    BackgroundHttpServer server;
    struct Case
    {
        const char *name;
        AudioCacheDownload::SeekStrategy strategy;
        bool past;
    };
    const Case cases[] = {
        { "inside the arrived part, ranged request", AudioCacheDownload::SeekStrategy::RangedRequest, false },
        { "inside the arrived part, waiting        ", AudioCacheDownload::SeekStrategy::WaitForDownload, false },
        { "past the arrived part, ranged request   ", AudioCacheDownload::SeekStrategy::RangedRequest, true },
        { "past the arrived part, waiting          ", AudioCacheDownload::SeekStrategy::WaitForDownload, true },
    };
    std::printf("seek to sound at 256 kB/s (mean of %d; aim inside <= 100 ms, past <= 2300 ms):\n", runsPerCase);
    for (const Case &seekCase : cases) {
        SeekTimes total { 0, 0 };
        QStringList runs;
        for (int run = 0; run < runsPerCase; ++run) {
            const SeekTimes times = seekToSound(seekCase.strategy, seekCase.past, server);
            total.shown += times.shown;
            total.sounded += times.sounded;
            runs.append(QString::number(times.shown, 'f', 0));
        }
        std::printf("  %s %8.1f ms  (runs %s ms; sound from %.1f ms by the position)\n", seekCase.name,
            total.shown / runsPerCase, qPrintable(runs.join(QStringLiteral(" / "))), total.sounded / runsPerCase);
    }
}

// CPU time of this process while an uncached song plays from a download throttled just above its bit rate.
void benchmarkDownloadCpu(TestHttpServer &server, const TestEnvironment &environment)
{
    constexpr int seconds = 30;
    environment.clearCache();
    TestHttpResponse audioAnswer;
    audioAnswer.body = TestAudio::melodyWav(60000);
    audioAnswer.bytesPerSecond = 256000;
    server.setResponse(QStringLiteral("/audio/cpu"), audioAnswer);
    server.setResponse(QStringLiteral("/api/song/url"),
        TestHttpResponse::json(
            QStringLiteral("{\"url\":[\"%1\"]}").arg(server.url(QStringLiteral("/audio/cpu"))).toUtf8()));
    PlaylistManager manager;
    manager.addSong(QStringLiteral("cpu"), QStringLiteral("cpu"), QStringLiteral("singer"), {}, {}, {});
    // The download outruns the song, so every pause for buffering is one the listener should not have heard.
    int pauses = 0;
    QElapsedTimer pausedFor;
    qint64 pausedMs = 0;
    QObject::connect(playerOf(manager), &PlaybackEngine::bufferingChanged, &manager, [&](bool buffering) {
        if (buffering) {
            ++pauses;
            pausedFor.start();
        } else {
            pausedMs += pausedFor.elapsed();
        }
    });
    const double before = processCpuSeconds();
    manager.playSongbyindex(manager.playlistcount() - 1);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = processCpuSeconds() - before;
    std::printf("CPU over %d s of a 256 kB/s download while it plays: %.2f s (%.1f %% of one core), at %lld ms; "
                "%d pauses for buffering, %lld ms in all\n",
        seconds, used, used * 100 / seconds, qlonglong(playerOf(manager)->position()), pauses, qlonglong(pausedMs));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    tracing = arguments.contains(QStringLiteral("--trace"));
    const bool onlySeeks = arguments.contains(QStringLiteral("--seeks"));
    TestHttpServer server;
    if (!server.listen())
        return 1;
    TestEnvironment environment(server.url(QStringLiteral("/api")));
    // Only the figures; with --trace also the player's own account of its requests.
    QLoggingCategory::setFilterRules(tracing ? QStringLiteral("*=false\nkorvel.playback.debug=true")
                                             : QStringLiteral("*=false"));
    const QByteArray audio = TestAudio::melodyWav(8000);
    if (!onlySeeks) {
        benchmarkFirstSongOfTheRun(audio);
        benchmarkUncached(server, environment, audio);
        benchmarkCached(audio);
        benchmarkPositionUpdate(audio);
    }
    benchmarkSeeks();
    if (!onlySeeks)
        benchmarkDownloadCpu(server, environment);
    return 0;
}
