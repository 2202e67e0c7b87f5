// The rule that brings a drifted member back to its room: single decisions, and a simulated member that plays at the
// speed it is given and lands its seeks a little behind their target.
#include "together/driftcorrector.h"

#include <QTest>

#include <cmath>

class TestDriftCorrector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstDecision_data()
    {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("buffering");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("in step") << qint64(0) << false << 1.0 << false;
        QTest::newRow("within the tolerance, behind") << qint64(-20) << false << 1.0 << false;
        QTest::newRow("within the tolerance, ahead") << qint64(19) << false << 1.0 << false;
        QTest::newRow("just behind: a little faster") << qint64(-25) << false << 1.025 << false;
        QTest::newRow("just ahead: a little slower") << qint64(25) << false << 0.975 << false;
        QTest::newRow("60 behind: fastest") << qint64(-60) << false << 1.03 << false;
        QTest::newRow("60 ahead: slowest") << qint64(60) << false << 0.97 << false;
        QTest::newRow("just short of a seek") << qint64(-149) << false << 1.03 << false;
        QTest::newRow("150 behind: a seek") << qint64(-150) << false << 1.0 << true;
        QTest::newRow("400 ahead: a seek") << qint64(400) << false << 1.0 << true;
        QTest::newRow("buffering, far behind") << qint64(-400) << true << 1.0 << false;
        QTest::newRow("buffering, a little behind") << qint64(-60) << true << 1.0 << false;
    }

    void firstDecision()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(bool, buffering);
        QFETCH(double, rate);
        QFETCH(bool, seeks);
        DriftCorrector corrector;
        const qint64 roomMs = 30000;
        const DriftCorrector::Step step = corrector.check(offsetMs, roomMs, 0, buffering);
        QVERIFY2(std::abs(step.rate - rate) < 1e-9, qPrintable(QString::number(step.rate)));
        QCOMPARE(step.seekTo.has_value(), seeks);
        if (seeks)
            QCOMPARE(*step.seekTo, roomMs);
        QCOMPARE(corrector.seeks(), seeks ? 1 : 0);
    }

    // checkMs apart, the member's offset moves by what its speed gains and by its own clock's skew; a seek lands
    // seekLossMs behind its target, and the member's reports waver by ±noiseMs.
    void simulatedMember_data()
    {
        QTest::addColumn<qint64>("startOffsetMs");
        QTest::addColumn<qint64>("seekLossMs");
        QTest::addColumn<double>("skewMsPerSecond");
        QTest::addColumn<qint64>("noiseMs");
        QTest::addColumn<int>("seeks");
        QTest::newRow("400 behind: one seek, then speed") << qint64(-400) << qint64(60) << 0.0 << qint64(0) << 1;
        QTest::newRow("400 ahead: one seek, then speed") << qint64(400) << qint64(60) << 0.0 << qint64(0) << 1;
        QTest::newRow("2 s behind, seeks land late") << qint64(-2000) << qint64(120) << 0.0 << qint64(0) << 1;
        QTest::newRow("60 behind: speed alone") << qint64(-60) << qint64(0) << 0.0 << qint64(0) << 0;
        QTest::newRow("60 ahead: speed alone") << qint64(60) << qint64(0) << 0.0 << qint64(0) << 0;
        QTest::newRow("140 behind: speed alone") << qint64(-140) << qint64(0) << 0.0 << qint64(0) << 0;
        QTest::newRow("a fast sound card") << qint64(0) << qint64(0) << 3.0 << qint64(0) << 0;
        QTest::newRow("a slow sound card, wavering reports") << qint64(0) << qint64(0) << -3.0 << qint64(4) << 0;
        QTest::newRow("wavering reports around the tolerance") << qint64(-18) << qint64(0) << 0.0 << qint64(4) << 0;
    }

    void simulatedMember()
    {
        QFETCH(qint64, startOffsetMs);
        QFETCH(qint64, seekLossMs);
        QFETCH(double, skewMsPerSecond);
        QFETCH(qint64, noiseMs);
        QFETCH(int, seeks);
        constexpr qint64 checkMs = 100;
        constexpr qint64 runMs = 60000;
        DriftCorrector corrector;
        double offset = double(startOffsetMs);
        double rate = 1.0;
        qint64 roomMs = 10000;
        qint64 caughtUpAtMs = -1;
        int starts = 0;
        bool wasCorrecting = false;
        for (qint64 now = 0; now < runMs; now += checkMs) {
            const qint64 wavering = (now / checkMs) % 2 == 0 ? noiseMs : -noiseMs;
            const DriftCorrector::Step step = corrector.check(qint64(std::lround(offset)) + wavering, roomMs, now, false);
            QVERIFY2(step.rate >= 1 - DriftCorrector::maxRateChange - 1e-9
                    && step.rate <= 1 + DriftCorrector::maxRateChange + 1e-9,
                qPrintable(QString::number(step.rate)));
            rate = step.rate;
            if (step.seekTo)
                offset = double(*step.seekTo - roomMs - seekLossMs);
            starts += corrector.isCorrecting() && !wasCorrecting;
            wasCorrecting = corrector.isCorrecting();
            offset += (rate - 1.0) * checkMs + skewMsPerSecond * checkMs / 1000.0;
            roomMs += checkMs;
            if (caughtUpAtMs < 0 && std::abs(offset) <= DriftCorrector::toleranceMs)
                caughtUpAtMs = now;
            // Once caught up the member stays within the tolerance, give or take what one check lets through.
            if (caughtUpAtMs >= 0 && now > caughtUpAtMs + DriftCorrector::seekSettleMs)
                QVERIFY2(std::abs(offset) <= DriftCorrector::toleranceMs + 2,
                    qPrintable(QStringLiteral("%1 ms off at %2 ms").arg(offset).arg(now)));
        }
        QCOMPARE(corrector.seeks(), seeks);
        QVERIFY(caughtUpAtMs >= 0);
        QVERIFY2(caughtUpAtMs <= 8000, qPrintable(QString::number(caughtUpAtMs)));
        // A skew is made up now and then, each time from the tolerance to caught up: no hunting.
        const double skewStarts = std::abs(skewMsPerSecond) * runMs / 1000.0
            / double(DriftCorrector::toleranceMs - DriftCorrector::caughtUpMs - noiseMs);
        QVERIFY2(starts <= 1 + seeks + int(std::ceil(skewStarts)), qPrintable(QString::number(starts)));
    }

    void aSeekIsJudgedOnlyOnceSettledAndAimsAheadByWhatItLost()
    {
        DriftCorrector corrector;
        DriftCorrector::Step step = corrector.check(-500, 20000, 0, false);
        QCOMPARE(step.seekTo, std::optional<qint64>(20000));
        // Still 500 behind while the seek is settling: no second seek, normal speed.
        step = corrector.check(-500, 20100, 100, false);
        QVERIFY(!step.seekTo);
        QCOMPARE(step.rate, 1.0);
        // Landed 90 behind: made up by speed, and the next seek aims 90 further on.
        step = corrector.check(-90, 20000 + DriftCorrector::seekSettleMs, DriftCorrector::seekSettleMs, false);
        QVERIFY(!step.seekTo);
        QVERIFY(step.rate > 1.0);
        QCOMPARE(corrector.seekLeadMs(), qint64(90));
        step = corrector.check(-1000, 40000, 5000, false);
        QCOMPARE(step.seekTo, std::optional<qint64>(40090));
        QCOMPARE(corrector.seeks(), 2);
    }

    // A player that has just started is left alone while its sound gets going, as after a seek; where it stands
    // then tells how far ahead the next start should aim, and moves no seek's aim.
    void aStartIsJudgedOnceSettledAndTeachesTheNextStart()
    {
        DriftCorrector corrector;
        corrector.started(0);
        DriftCorrector::Step step = corrector.check(-400, 8100, 100, false);
        QVERIFY(!step.seekTo);
        QCOMPARE(step.rate, 1.0);
        step = corrector.check(-60, 8000 + DriftCorrector::startSettleMs, DriftCorrector::startSettleMs, false);
        QVERIFY(step.rate > 1.0);
        QCOMPARE(corrector.startLeadMs(), qint64(60));
        QCOMPARE(corrector.seekLeadMs(), qint64(0));
        QCOMPARE(corrector.seeks(), 0);
        step = corrector.check(-1000, 20000, 5000, false);
        QCOMPARE(step.seekTo, std::optional<qint64>(20000));
        // A start that stalled far behind is no measure of the next.
        corrector.started(6000);
        corrector.check(-500, 30000, 6000 + DriftCorrector::startSettleMs, false);
        QCOMPARE(corrector.startLeadMs(), qint64(60));
    }

    void bufferingAndRestartEndACorrection()
    {
        DriftCorrector corrector;
        QVERIFY(corrector.check(-60, 1000, 0, false).rate > 1.0);
        QVERIFY(corrector.isCorrecting());
        QCOMPARE(corrector.check(-60, 1100, 100, true).rate, 1.0);
        QVERIFY(!corrector.isCorrecting());
        QVERIFY(corrector.check(-60, 1200, 200, false).rate > 1.0);
        corrector.restart();
        QVERIFY(!corrector.isCorrecting());
        QCOMPARE(corrector.rate(), 1.0);
        // Within the tolerance after the restart: left alone, although a correction was under way before.
        QCOMPARE(corrector.check(-15, 1300, 300, false).rate, 1.0);
    }
};

QTEST_GUILESS_MAIN(TestDriftCorrector)
#include "tst_driftcorrector.moc"
