// The next song kept ready for a change without a gap, on the real player: near the end of a cached song the next
// one of the queue takes over as its sound starts, and nothing is made ready where it must not follow: no cached
// copy, a room's queue, or a queue whose next song went away meanwhile.
#include "playbacktesting.h"
#include "testenvironment.h"

#include "playback/gaplessnext.h"
#include "playback/nowplaying.h"
#include "player/audiocache.h"
#include "player/playbackengine.h"
#include "player/playprogress.h"
#include "player/songstreamer.h"
#include "queue/playqueues.h"
#include "queue/songfetcher.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int songMs = 1500;

} // namespace

class TestGaplessNext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_environment.clearCache(); }

    void theNextSongFollowsOnlyWhereItMay_data()
    {
        QTest::addColumn<bool>("nextCached");
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("nextRemoved");
        QTest::addColumn<bool>("follows");
        QTest::newRow("cached next song") << true << false << false << true;
        QTest::newRow("next song not cached") << false << false << false << false;
        QTest::newRow("room's queue") << true << true << false << false;
        QTest::newRow("next song removed once ready") << true << false << true << false;
    }

    void theNextSongFollowsOnlyWhereItMay()
    {
        QFETCH(bool, nextCached);
        QFETCH(bool, inRoom);
        QFETCH(bool, nextRemoved);
        QFETCH(bool, follows);
        QVERIFY(AudioCache::ensureDirectory());
        PlaybackEngine engine;
        PlayQueues queues;
        SongFetcher fetcher;
        AudioCache cache(engine, [] { return QString(); });
        SongStreamer streamer(engine, cache);
        PlayProgress progress;
        NowPlaying nowPlaying;
        GaplessNext next({ engine, queues, fetcher, streamer, progress, nowPlaying });
        PlayQueue &queue = inRoom ? queues.room() : queues.local();
        queues.setRoomPlays(inRoom);
        queue.append(PlaybackTesting::songRecord(QStringLiteral("first")));
        queue.append(PlaybackTesting::songRecord(QStringLiteral("second")));
        queue.append(PlaybackTesting::songRecord(QStringLiteral("third")));
        QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(0), songMs));
        if (nextCached)
            QVERIFY(PlaybackTesting::writeCachedCopy(queue.at(1), songMs));
        queue.setCurrentRow(0);
        connect(&engine, &PlaybackEngine::positionChanged, &next,
            [&](qint64 position) { next.positionChanged(position, engine.duration()); });
        QSignalSpy tookOver(&next, &GaplessNext::tookOver);
        QSignalSpy ended(&engine, &PlaybackEngine::ended);

        QVERIFY(engine.playFile(audioCacheFile(queue.at(0)), true));
        if (nextRemoved) {
            QTRY_VERIFY_WITH_TIMEOUT(!engine.nextSource().isEmpty(), 10000);
            queue.removeRow(1);
            next.forget();
            QVERIFY(engine.nextSource().isEmpty());
        }
        if (follows) {
            QTRY_COMPARE_WITH_TIMEOUT(tookOver.count(), 1, 10000);
            QCOMPARE(tookOver.first().first().toInt(), 1);
            QCOMPARE(engine.source(), QUrl::fromLocalFile(audioCacheFile(queue.at(1))));
            QVERIFY(engine.isPlaying());
        } else {
            // The first song has played to its end: had anything been ready, it would have taken over by then.
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
            QVERIFY(!next.follows());
            QCOMPARE(tookOver.count(), 0);
            QCOMPARE(engine.source(), QUrl::fromLocalFile(audioCacheFile(queue.at(0))));
        }
        engine.clear();
    }

private:
    TestEnvironment m_environment;
};

QTEST_MAIN(TestGaplessNext)
#include "tst_gaplessnext.moc"
