// A queue row taken to sound without the rest of the player's face: the queue's playback over the real player, a
// loopback music service and real downloads. A song that cannot be had gives way to the next one with a notice, a
// queue of which no song can play stops, and a play URL that answers late for a song already left never plays.
#include "playbacktesting.h"
#include "testmusicservice.h"

#include "library/listentally.h"
#include "playback/nowplaying.h"
#include "playback/queueplayback.h"
#include "player/audiocache.h"
#include "player/playbackengine.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/songfetcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int songMs = 3000;

// The parts of the player that the queue's playback works with, made as the player makes them.
struct Player
{
    PlaybackEngine engine;
    PlayQueues queues;
    SongFetcher fetcher;
    PlayProgress progress;
    NowPlaying nowPlaying;
    ListenTally tally;
    AudioCache cache { engine, [] { return QString(); } };
    SongStreamer streamer { engine, cache };
    QueuePlayback playback { { engine, queues, fetcher, streamer, progress, nowPlaying }, tally };

    ~Player() { engine.clear(); }
};

} // namespace

class TestQueuePlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void aSongThatCannotBeHadGivesWayToTheNext_data()
    {
        QTest::addColumn<TestHttpResponse>("firstAnswer");
        TestHttpResponse missing;
        missing.status = 404;
        missing.contentType = "text/html";
        missing.body = "<html>not here</html>";
        QTest::newRow("404 page") << missing;
        TestHttpResponse cut;
        cut.cutAfterBytes = 100000;
        QTest::newRow("cut off before it could start") << cut;
    }

    void aSongThatCannotBeHadGivesWayToTheNext()
    {
        QFETCH(TestHttpResponse, firstAnswer);
        m_service.addSong(QStringLiteral("bad"), TestAudio::melodyWav(songMs), firstAnswer);
        m_service.addSong(QStringLiteral("good"), TestAudio::melodyWav(songMs));
        Player player;
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("bad")));
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("good")));
        QSignalSpy notices(&player.playback, &QueuePlayback::playbackNotice);

        player.playback.playRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(player.queues.local().currentRow() == 1 && player.engine.isPlaying(), 15000);
        QVERIFY(!player.progress.isPaused());
        QCOMPARE(player.queues.currentSong()->songhash, QStringLiteral("good"));
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.first().first().toString().contains(QStringLiteral("歌曲bad")));
        // What is not the whole song never becomes its cached copy.
        QVERIFY(!QFile::exists(audioCacheFile(PlaybackTesting::songRecord(QStringLiteral("bad")))));
    }

    // Every song fails once in a row: playback stops, paused, and says so, instead of going round for ever.
    void aQueueOfWhichNoSongCanPlayStops()
    {
        TestHttpResponse missing;
        missing.status = 404;
        missing.contentType = "text/html";
        m_service.addSong(QStringLiteral("a"), TestAudio::melodyWav(songMs), missing);
        m_service.addSong(QStringLiteral("b"), TestAudio::melodyWav(songMs), missing);
        Player player;
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("a")));
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("b")));
        QSignalSpy notices(&player.playback, &QueuePlayback::playbackNotice);

        player.playback.playRow(0);
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 3, 15000);
        QCOMPARE(notices.last().first().toString(), QStringLiteral("播放队列中的歌曲都无法播放，已停止播放"));
        QVERIFY(player.progress.isPaused());
        QVERIFY(!player.engine.hasSource());
        QCOMPARE(m_service.audioRequests(QStringLiteral("a")), 1);
        QCOMPARE(m_service.audioRequests(QStringLiteral("b")), 1);
    }

    // The user goes on to a cached song while the first one's play URL is still on its way: once it arrives, it is
    // kept with its song, but the song the user chose last goes on playing.
    void aLateUrlForASongAlreadyLeftNeverPlays()
    {
        m_service.addSong(QStringLiteral("late"), TestAudio::melodyWav(songMs));
        TestHttpResponse lateUrl = TestHttpResponse::json(
            QByteArray("{\"url\": [\"") + m_service.audioUrl(QStringLiteral("late")).toUtf8() + "\"]}");
        lateUrl.delayMs = 1500;
        m_service.setSongUrlAnswer(QStringLiteral("late"), lateUrl);
        Player player;
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("late")));
        player.queues.local().append(PlaybackTesting::songRecord(QStringLiteral("cached")));
        // Long enough that the song after it (the late one, in 列表循环) is not yet fetched ahead as the next song.
        QVERIFY(PlaybackTesting::writeCachedCopy(PlaybackTesting::songRecord(QStringLiteral("cached")), 60000));

        player.playback.playRow(0);
        player.playback.playRow(1);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.queues.local().at(0).url.isEmpty(), 10000);
        QCOMPARE(player.queues.local().currentRow(), 1);
        QCOMPARE(player.engine.source(), QUrl::fromLocalFile(audioCacheFile(PlaybackTesting::songRecord(QStringLiteral("cached")))));
        QCOMPARE(m_service.audioRequests(QStringLiteral("late")), 0);
    }

    // The song playing ends just as the user has chosen another: the chosen song plays, not the one the play order
    // gives after the song that ended. Chosen while its play URL is still on its way when the end comes, or chosen
    // within the moment between the end and the start of the next song.
    void theSongChosenAsAnotherEndsIsTheOneThatPlays_data()
    {
        QTest::addColumn<bool>("chosenBeforeTheEnd");
        QTest::addColumn<bool>("nextAtHand");
        QTest::newRow("its play URL on its way at the end") << true << false;
        QTest::newRow("its play URL on its way, the next song ready to follow") << true << true;
        QTest::newRow("chosen just after the end") << false << false;
    }

    void theSongChosenAsAnotherEndsIsTheOneThatPlays()
    {
        QFETCH(bool, chosenBeforeTheEnd);
        QFETCH(bool, nextAtHand);
        m_service.addSong(QStringLiteral("chosen"), TestAudio::melodyWav(60000));
        TestHttpResponse slowUrl = TestHttpResponse::json(
            QByteArray("{\"url\": [\"") + m_service.audioUrl(QStringLiteral("chosen")).toUtf8() + "\"]}");
        slowUrl.delayMs = 5000;
        m_service.setSongUrlAnswer(QStringLiteral("chosen"), slowUrl);
        Player player;
        PlayQueue &queue = player.queues.local();
        for (const QString &hash : { QStringLiteral("ending"), QStringLiteral("after"), QStringLiteral("chosen") })
            queue.append(PlaybackTesting::songRecord(hash));
        QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(0), 3000));
        // At hand, it is made ready to follow without a gap; otherwise the service knows no play URL for it, so
        // that the song that ends is followed only once the next song's moment has come.
        if (nextAtHand)
            QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(1), 60000));
        else
            m_service.setSongUrlAnswer(QStringLiteral("after"), TestHttpResponse::json("{}"));
        QSignalSpy ended(&player.engine, &PlaybackEngine::ended);

        player.playback.playRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine.isPlaying(), 10000);
        if (nextAtHand)
            QTRY_VERIFY_WITH_TIMEOUT(!player.engine.nextSource().isEmpty(), 10000);
        if (chosenBeforeTheEnd) {
            QVERIFY2(ended.isEmpty(), "chosen before the end");
            player.playback.playRow(2);
        }
        // The song that ends plays on to its end while the chosen one's URL is asked for.
        if (ended.isEmpty())
            QVERIFY(ended.wait(10000));
        if (!chosenBeforeTheEnd)
            player.playback.playRow(2);
        // The next song would have started 200 ms after the end; this timer, started later, runs after that.
        bool nextSongsMomentPassed = false;
        QTimer::singleShot(400, &player.playback, [&] { nextSongsMomentPassed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(nextSongsMomentPassed, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player.engine.source(), QUrl(m_service.audioUrl(QStringLiteral("chosen"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine.isPlaying(), 10000);
        QCOMPARE(queue.currentRow(), 2);
    }

    // A chosen song for which the service has no play URL cannot start: the song playing goes on, and into the next
    // one without a gap, as if nothing had been chosen.
    void aChosenSongWithoutAPlayUrlLeavesThePlayingSongGoingOn()
    {
        m_service.setSongUrlAnswer(QStringLiteral("chosen"), TestHttpResponse::json("{}"));
        Player player;
        PlayQueue &queue = player.queues.local();
        for (const QString &hash : { QStringLiteral("ending"), QStringLiteral("after"), QStringLiteral("chosen") })
            queue.append(PlaybackTesting::songRecord(hash));
        QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(0), 3000));
        QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(1), 60000));
        player.playback.playRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(!player.engine.nextSource().isEmpty(), 10000);

        player.playback.playRow(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.server().answersSent(QStringLiteral("/api/song/url")), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(queue.currentRow(), 1, 10000);
        QCOMPARE(player.engine.source(), QUrl::fromLocalFile(audioCacheFile(queue.at(1))));
        QVERIFY(player.engine.isPlaying());
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestQueuePlayback)
#include "tst_queueplayback.moc"
