// Prints how long an uncached song takes to start against a throttled loopback service (beside the 512000-byte lower
// bound at that rate), how long a cached song takes, and what one position update costs with a long KRC lyric.
// Needs an audio device: run it with scripts/pulse-null.sh on a headless machine.
#include "playback/playlistmanager.h"
#include "testaudio.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int runsPerCase = 3;

QMediaPlayer *playerOf(PlaylistManager &manager)
{
    return manager.findChild<QMediaPlayer *>();
}

// Milliseconds from playSongbyindex until the player plays, or -1 after a time-out.
double timeToPlaying(PlaylistManager &manager, int index)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double elapsed = -1;
    const auto connection = QObject::connect(
        playerOf(manager), &QMediaPlayer::playbackStateChanged, &loop, [&](QMediaPlayer::PlaybackState state) {
            if (state == QMediaPlayer::PlayingState) {
                elapsed = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    manager.playSongbyindex(index);
    if (elapsed < 0)
        loop.exec();
    QObject::disconnect(connection);
    return elapsed;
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
    std::printf("uncached song, from playSongbyindex to playing (%d runs each):\n", runsPerCase);
    int song = 0;
    for (const Rate &rate : rates) {
        double total = 0;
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
            total += timeToPlaying(manager, manager.playlistcount() - 1);
        }
        const double bound = rate.bytesPerSecond > 0 ? 512000.0 * 1000 / double(rate.bytesPerSecond) : 0;
        std::printf("  %-12s %8.1f ms   (lower bound for 512000 bytes: %6.1f ms, above it: %6.1f ms)\n", rate.name,
            total / runsPerCase, bound, total / runsPerCase - bound);
    }
}

// Appends a song that has its audio in the cache already.
bool addCachedSong(PlaylistManager &manager, const QString &hash, const QByteArray &audio)
{
    manager.addSong(hash, hash, QStringLiteral("singer"), {}, {}, {});
    QFile file(PlaylistManager::audioCachePath(manager.playlist().constLast()));
    return file.open(QIODevice::WriteOnly) && file.write(audio) == audio.size();
}

void benchmarkCached(const QByteArray &audio)
{
    PlaylistManager manager;
    if (!addCachedSong(manager, QStringLiteral("cached"), audio))
        return;
    double total = 0;
    for (int run = 0; run < runsPerCase; ++run)
        total += timeToPlaying(manager, manager.playlistcount() - 1);
    std::printf(
        "cached song, from playSongbyindex to playing: %.1f ms (mean of %d)\n", total / runsPerCase, runsPerCase);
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
    QMediaPlayer *player = playerOf(manager);
    constexpr int updates = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < updates; ++i)
        Q_EMIT player->positionChanged((qint64(i) * 40) % (200 * 4000)); // 25 updates a second of song
    const double perUpdate = double(clock.nsecsElapsed()) / updates / 1000.0;
    std::printf("one position update with a 200-line KRC lyric (%lld lines parsed): %.2f us\n",
        qlonglong(manager.LyricLine_get().size()), perUpdate);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    TestHttpServer server;
    if (!server.listen())
        return 1;
    TestEnvironment environment(server.url(QStringLiteral("/api")));
    QLoggingCategory::setFilterRules(QStringLiteral("*=false")); // only the figures
    const QByteArray audio = TestAudio::melodyWav(8000);
    benchmarkUncached(server, environment, audio);
    benchmarkCached(audio);
    benchmarkPositionUpdate(audio);
    return 0;
}
