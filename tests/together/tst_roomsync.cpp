// The clock offset from heartbeat round trips, and the room position and the starts the player follows, on their own
// with made-up clocks.
#include "together/clockoffset.h"
#include "together/roomsync.h"

#include <QTest>

namespace {

RoomProtocol::RoomTiming timing(qint64 positionMs, qint64 serverTimeMs, qint64 seq = -1)
{
    RoomProtocol::RoomTiming t;
    t.present = true;
    t.positionMs = positionMs;
    t.serverTimeMs = serverTimeMs;
    t.durationMs = 200000;
    t.seq = seq;
    return t;
}

} // namespace

class TestRoomSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A server 5 s ahead; each answer spends `down` ms on the way back and 2 ms on the way out.
    void offsetComesFromTheQuickestRoundTrip()
    {
        ClockOffset clock;
        qint64 local = 1000000;
        for (const qint64 down : { 180, 120, 4, 150, 90, 200 }) {
            clock.addSample(local, local + 2 + 5000, local + 2 + down);
            local += 250;
        }
        QCOMPARE(clock.roundTripMs(), qint64(6));
        QVERIFY2(std::abs(clock.offsetMs() - 5000) <= 2, qPrintable(QString::number(clock.offsetMs())));
        // The quick sample ages out after keptSamples others.
        for (int i = 0; i < ClockOffset::keptSamples; ++i) {
            clock.addSample(local, local + 60 + 5000, local + 120);
            local += 250;
        }
        QCOMPARE(clock.roundTripMs(), qint64(120));
        // The estimate moves over to what the newer samples tell, by steps.
        QVERIFY2(std::abs(clock.offsetMs() - 5000) <= 1, qPrintable(QString::number(clock.offsetMs())));
        // An answer that arrived before it was asked for is not a sample.
        clock.addSample(local, local, local - 10);
        QCOMPARE(clock.roundTripMs(), qint64(120));
    }

    // Two clocks that run apart, 2 ms per sample, over a link of one steady round trip: the estimate keeps up with
    // the newest samples instead of holding on to the oldest of the equally quick ones.
    void offsetFollowsAClockThatRunsApart()
    {
        ClockOffset clock;
        qint64 local = 1000000;
        qint64 offset = 3000;
        for (int i = 0; i < 20; ++i) {
            clock.addSample(local, local + 10 + offset, local + 20);
            local += 10000;
            offset += 2;
        }
        const qint64 newest = offset - 2;
        QVERIFY2(std::abs(clock.offsetMs() - newest) <= 8, qPrintable(QString::number(clock.offsetMs() - newest)));
    }

    // An announced start: the room waits at its position until then, and moves on from it after.
    void anAnnouncedStartHoldsTheRoomUntilThen()
    {
        RoomSync sync;
        RoomProtocol::RoomTiming t = timing(4000, 50000, 1);
        t.playAtMs = 50300;
        QVERIFY(sync.take(QStringLiteral("a"), t, true));
        QCOMPARE(sync.expectedMs(50000), qint64(4000));
        QCOMPARE(sync.expectedMs(50299), qint64(4000));
        QCOMPARE(sync.startsInMs(50000), std::optional<qint64>(300));
        QCOMPARE(sync.startMs(50000), qint64(4000));
        QCOMPARE(sync.songStartMs(50000), qint64(4000));
        QCOMPARE(sync.expectedMs(51300), qint64(5000));
        QCOMPARE(sync.startsInMs(50300), std::nullopt);
        // Paused: no start is to come, whatever was announced.
        QVERIFY(sync.take(QStringLiteral("a"), t, false));
        QCOMPARE(sync.startsInMs(50000), std::nullopt);
    }

    void expectedPositionRunsOnlyWhilePlaying()
    {
        RoomSync sync;
        QVERIFY(sync.take(QStringLiteral("a"), timing(10000, 50000), true));
        QVERIFY(sync.hasState(QStringLiteral("a")));
        QVERIFY(!sync.hasState(QStringLiteral("b")));
        QCOMPARE(sync.expectedMs(50000), qint64(10000));
        QCOMPARE(sync.expectedMs(52500), qint64(12500));
        // Never past the end of the song.
        QCOMPARE(sync.expectedMs(50000 + 900000), qint64(200000));
        QVERIFY(sync.take(QStringLiteral("a"), timing(12000, 52000), false));
        QCOMPARE(sync.expectedMs(60000), qint64(12000));
    }

    void olderStatesAreDropped_data()
    {
        QTest::addColumn<qint64>("firstSeq");
        QTest::addColumn<qint64>("secondSeq");
        QTest::addColumn<bool>("taken");
        QTest::newRow("newer") << qint64(5) << qint64(6) << true;
        QTest::newRow("same state again") << qint64(5) << qint64(5) << true;
        QTest::newRow("older") << qint64(5) << qint64(4) << false;
        QTest::newRow("no sequence sent") << qint64(5) << qint64(-1) << true;
    }

    void olderStatesAreDropped()
    {
        QFETCH(qint64, firstSeq);
        QFETCH(qint64, secondSeq);
        QFETCH(bool, taken);
        RoomSync sync;
        QVERIFY(sync.take(QStringLiteral("a"), timing(1000, 10000, firstSeq), true));
        QCOMPARE(sync.take(QStringLiteral("a"), timing(500, 9000, secondSeq), true), taken);
        QCOMPARE(sync.expectedMs(10000), taken ? qint64(1500) : qint64(1000));
        sync.reset();
        QVERIFY(sync.take(QStringLiteral("a"), timing(0, 0, 1), true));
    }

    void startsAimAheadByWhatSeeksAndLoadsLose()
    {
        RoomSync sync;
        sync.take(QStringLiteral("a"), timing(10000, 0), true);
        sync.setSeekLead(120);
        QCOMPARE(sync.startMs(0), qint64(10120));
        // A new song starts as much further on as the last one took to load, within a bound.
        QCOMPARE(sync.songStartMs(0), qint64(10120));
        sync.learnLoadTime(600);
        QCOMPARE(sync.songStartMs(0), qint64(10720));
        sync.learnLoadTime(60000);
        QCOMPARE(sync.songStartMs(0), 10120 + RoomSync::maxLoadLeadMs);
        // A paused room is joined at its very position.
        sync.take(QStringLiteral("a"), timing(12000, 0), false);
        QCOMPARE(sync.startMs(5000), qint64(12000));
        QCOMPARE(sync.songStartMs(5000), qint64(12000));
    }
};

QTEST_GUILESS_MAIN(TestRoomSync)
#include "tst_roomsync.moc"
