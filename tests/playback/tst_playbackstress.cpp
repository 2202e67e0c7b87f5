// Random play, next, previous, seek and pause calls every 0-400 ms over a queue of cached and downloading songs, with
// real playback: no crash, and at the end the current song is the one playing. KORVEL_STRESS_SECONDS sets the length
// (60 s by default; run it for 600 by hand before a release, with QTEST_FUNCTION_TIMEOUT above it in milliseconds, as
// QtTest ends a test function after 300 s), KORVEL_STRESS_SEED repeats the calls of an earlier run: the seed is the
// first line of the output, and is printed again when the run fails.
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

using namespace PlaybackTesting;

namespace {

constexpr int songs = 6;

quint32 stressSeed()
{
    static const quint32 seed = qEnvironmentVariableIsSet("KORVEL_STRESS_SEED")
        ? quint32(qEnvironmentVariable("KORVEL_STRESS_SEED").toULong())
        : quint32(QDateTime::currentMSecsSinceEpoch());
    return seed;
}

bool playsCurrentSong(PlaylistManager &manager)
{
    const int index = manager.currentIndex();
    if (index < 0 || index >= manager.playlistcount() || manager.isPaused() || !isPlaying(manager))
        return false;
    const SongInfo song = manager.playlist().at(index);
    const QUrl source = playerOf(manager)->source();
    return source == QUrl::fromLocalFile(PlaylistManager::audioCachePath(song)) || source == QUrl(song.url);
}

} // namespace

class TestPlaybackStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        if (QTest::currentTestFailed())
            std::printf("KORVEL_STRESS_SEED=%u repeats this run\n", stressSeed());
    }

    void randomCallsLeaveAConsistentPlayer()
    {
        const int seconds = qEnvironmentVariableIsSet("KORVEL_STRESS_SECONDS")
            ? qEnvironmentVariableIntValue("KORVEL_STRESS_SECONDS")
            : 60;
        qInfo() << "for" << seconds << "s";
        QRandomGenerator random(stressSeed());

        PlaylistManager manager;
        for (int i = 0; i < songs; ++i) {
            const QString hash = QStringLiteral("s%1").arg(i);
            TestHttpResponse audio;
            audio.bytesPerSecond = i % 2 ? 400000 : 0;
            audio.acceptRanges = true;
            m_service.addSong(hash, TestAudio::melodyWav(3000 + 700 * i), audio);
            queueSong(manager, hash);
            if (i < songs / 2)
                QVERIFY(writeCachedSong(manager, i, 2500 + 500 * i));
        }

        QElapsedTimer clock;
        clock.start();
        int calls = 0;
        while (clock.elapsed() < seconds * 1000) {
            switch (random.bounded(6)) {
            case 0:
                manager.playSongbyindex(int(random.bounded(songs)));
                break;
            case 1:
                manager.playNext();
                break;
            case 2:
                manager.playPrevious();
                break;
            case 3:
                manager.setposistion(float(random.bounded(1.0)));
                break;
            case 4:
                manager.playstop();
                break;
            default:
                manager.setPaused(random.bounded(2) == 0);
                break;
            }
            ++calls;
            QTest::qWait(int(random.bounded(401)));
        }
        qInfo() << calls << "calls";

        // Settled: whatever was chosen last plays, and it is the current song.
        if (manager.isPaused())
            manager.playstop();
        QTRY_VERIFY_WITH_TIMEOUT(playsCurrentSong(manager)
                || (manager.currentIndex() >= 0 && !manager.isPaused() && manager.engine()->isBuffering()),
            20000);
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(playsCurrentSong(manager), 10000);
        QCOMPARE(manager.currentIndex(), 0);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲s0"));
    }

private:
    TestMusicService m_service;
};

int main(int argc, char *argv[])
{
    std::printf("KORVEL_STRESS_SEED=%u\n", stressSeed());
    std::fflush(stdout);
    QCoreApplication app(argc, argv);
    TestPlaybackStress test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playbackstress.moc"
