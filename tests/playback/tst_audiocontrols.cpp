// Volume, mute and speed as the listener leaves them: what comes back after a restart and what does not, the wheel's
// steps and bounds, and which rates the speed button offers.
#include "playback/audiocontrols.h"
#include "player/playbackengine.h"
#include "player/playbackrates.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"

#include <QTest>

#include <memory>

// Checks the listener's volume, mute and speed through the controls and, in many tests, also on
// the playback engine, so that a value held only by the controls would be noticed. Each test gets
// its own environment with a new playlist manager and the controls built on that manager. A
// restart is played out by destroying and rebuilding these two while the environment stays, so
// whatever comes back must have been stored outside them.
class TestAudioControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The environment comes first, because the manager and the controls are built inside it.
        m_environment = std::make_unique<TestEnvironment>();
        start();
    }

    void cleanup()
    {
        stop();
        m_environment.reset();
    }

    void firstStartIsFullVolumeAtNormalSpeed()
    {
        QCOMPARE(m_audio->volume(), 100);
        QVERIFY(!m_audio->isMuted());
        QCOMPARE(m_audio->rate(), 1.0);
        QCOMPARE(m_audio->rateText(), QStringLiteral("1.0x"));
        QCOMPARE(m_manager->engine()->volume(), 1.0f);
    }

    void volumeAndMuteComeBackSpeedDoesNot()
    {
        m_audio->setVolume(35);
        m_audio->setMuted(true);
        // A speed other than the default is needed here: after the restart, 1.0 then proves a
        // reset, not a value that never changed.
        m_audio->setRate(1.5);
        QCOMPARE(m_audio->rate(), 1.5);
        QCOMPARE(m_manager->engine()->playbackRate(), 1.5);

        restart();
        QCOMPARE(m_audio->volume(), 35);
        QVERIFY(m_audio->isMuted());
        QVERIFY(m_manager->engine()->isMuted());
        // The engine holds the converted output level, not 35 / 100, so the expected value goes
        // through the same conversion.
        QCOMPARE(m_manager->engine()->volume(), AudioControls::outputLevel(35));
        QCOMPARE(m_audio->rate(), 1.0);
        QCOMPARE(m_manager->engine()->playbackRate(), 1.0);
    }

    void storedVolumeOutOfRangeIsBounded()
    {
        stop();
        // Written while no controls exist, so that the next start has to read it: the stored 250
        // comes back as 100.
        QSettings(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig")).setValue(QStringLiteral("volume"), 250);
        start();
        QCOMPARE(m_audio->volume(), 100);
    }

    void wheelSteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");
        // One wheel step is 5 points: 50 + 5 = 55 and 50 - 10 = 40. At the ends the result is
        // bounded, so 98 + 5 gives 100 and 3 - 5 gives 0.
        QTest::newRow("up") << 50 << 1 << 55;
        QTest::newRow("down twice") << 50 << -2 << 40;
        QTest::newRow("past the top") << 98 << 1 << 100;
        QTest::newRow("past the bottom") << 3 << -1 << 0;
    }

    void wheelSteps()
    {
        QFETCH(int, from);
        QFETCH(int, steps);
        QFETCH(int, expected);
        m_audio->setVolume(from);
        m_audio->stepVolume(steps);
        QCOMPARE(m_audio->volume(), expected);
        QCOMPARE(m_manager->engine()->volume(), AudioControls::outputLevel(expected));
    }

    void louderUnmutes()
    {
        m_audio->setMuted(true);
        // Turning down must not unmute. It also takes the volume from 100 to 95, which leaves room
        // for the step up to be a real change.
        m_audio->stepVolume(-1);
        QVERIFY(m_audio->isMuted());
        m_audio->stepVolume(1);
        QVERIFY(!m_audio->isMuted());
    }

    void outputLevelFollowsLoudness()
    {
        QCOMPARE(AudioControls::outputLevel(0), 0.0f);
        QCOMPARE(AudioControls::outputLevel(100), 1.0f);
        // Half way on the slider sounds half as loud, which is well under half the linear factor.
        QVERIFY(AudioControls::outputLevel(50) < 0.5f);
        QVERIFY(AudioControls::outputLevel(50) > AudioControls::outputLevel(49));
    }

    // The player takes every candidate, 0.5x to 2.0x in quarter steps (bench_rates measures how each one sounds).
    void backendTakesEveryCandidate()
    {
        for (const double rate : PlaybackRates::candidates())
            QVERIFY2(m_manager->engine()->acceptsPlaybackRate(rate), qPrintable(PlaybackRates::label(rate)));
        QCOMPARE(m_audio->rates(), PlaybackRates::candidates());
        // Asking leaves the rate that plays alone.
        QCOMPARE(m_manager->engine()->playbackRate(), 1.0);
    }

    void refusedRateIsNotOffered()
    {
        const QList<double> offered = PlaybackRates::offered([](double rate) { return rate != 2.0 && rate != 0.75; });
        QCOMPARE(offered, (QList<double> { 0.5, 1.0, 1.25, 1.5, 1.75 }));
        // A backend that takes nothing still plays at normal speed.
        QCOMPARE(PlaybackRates::offered([](double) { return false; }), QList<double> { 1.0 });
        // 1.75 is the last rate left in this list, so the next one wraps to the first, 0.5.
        QCOMPARE(PlaybackRates::next(1.75, offered), 0.5);
    }

    void cycleWrapsRound()
    {
        QList<double> seen;
        // Starting at 1.0, seven steps give 1.25, 1.5, 1.75, 2.0, 0.5, 0.75 and 1.0, a full round
        // back to the start.
        for (int i = 0; i < m_audio->rates().size(); ++i) {
            m_audio->cycleRate();
            seen << m_audio->rate();
        }
        QCOMPARE(seen.last(), 1.0);
        QCOMPARE(seen.size(), 7);
        QCOMPARE(seen.at(seen.size() - 2), 0.75);
        QCOMPARE(seen.first(), 1.25);
    }

    void labels_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        // A label has at least one decimal and a second only where the rate needs it.
        QTest::newRow("0.75") << 0.75 << QStringLiteral("0.75x");
        QTest::newRow("1") << 1.0 << QStringLiteral("1.0x");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("1.25x");
        QTest::newRow("1.5") << 1.5 << QStringLiteral("1.5x");
        QTest::newRow("2") << 2.0 << QStringLiteral("2.0x");
    }

    void labels()
    {
        QFETCH(double, rate);
        QFETCH(QString, label);
        QCOMPARE(PlaybackRates::label(rate), label);
    }

    void rateNotOfferedIsIgnored()
    {
        // A rate outside the list is dropped, not bounded as the volume is: 3.0 leaves 1.0 and
        // does not become 2.0.
        m_audio->setRate(3.0);
        QCOMPARE(m_audio->rate(), 1.0);
    }

    void togetherModePlaysAtNormalSpeed()
    {
        m_audio->setRate(1.5);
        m_manager->changeplaylisttype(PlaylistManager::TOGETHER);
        QCOMPARE(m_audio->rate(), 1.0);
        QVERIFY(!m_audio->isRateAdjustable());
        QCOMPARE(m_manager->engine()->playbackRate(), 1.0);
        // Cycling has no effect in this mode, not even on the remembered rate: the return to
        // NORMAL below still brings back 1.5, not 1.75.
        m_audio->cycleRate();
        QCOMPARE(m_audio->rate(), 1.0);
        m_manager->changeplaylisttype(PlaylistManager::NORMAL);
        QCOMPARE(m_audio->rate(), 1.5);
        QCOMPARE(m_manager->engine()->playbackRate(), 1.5);
    }

private:
    void start()
    {
        m_manager = std::make_unique<PlaylistManager>();
        m_audio = std::make_unique<AudioControls>(m_manager.get());
    }

    void stop()
    {
        // The controls were given a plain pointer to the manager, so they go before it.
        m_audio.reset();
        m_manager.reset();
    }

    void restart()
    {
        stop();
        start();
    }

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PlaylistManager> m_manager;
    std::unique_ptr<AudioControls> m_audio;
};

QTEST_GUILESS_MAIN(TestAudioControls)
#include "tst_audiocontrols.moc"
