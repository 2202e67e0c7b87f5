// One player per user, with real processes: a second start wakes the first and ends with 0 without touching the
// cache; a killed or ended first instance leaves the way free; a lock that cannot be used never stops the player from
// starting. The first instance is the start-up probe with the player's own main document, which reports its main
// window's visibility.
#include "playerprocess.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QByteArray windowShown = "probe: main window Windowed";

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh runtime directory for every case: no lock or socket is left over from the one before.
        m_environment = std::make_unique<TestEnvironment>();
    }

    void secondStartBringsTheFirstBack_data()
    {
        QTest::addColumn<QString>("putAway");
        QTest::addColumn<QByteArray>("putAwayState");
        QTest::newRow("hidden in the tray") << QStringLiteral("hide") << QByteArray("probe: main window Hidden");
        QTest::newRow("minimised") << QStringLiteral("minimise") << QByteArray("probe: main window Minimized");
    }

    void secondStartBringsTheFirstBack()
    {
        QFETCH(QString, putAway);
        QFETCH(QByteArray, putAwayState);
        PlayerProcess first(QStringLiteral(KORVEL_STARTUP_PROBE));
        first.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_MAIN_WINDOW"), putAway);
        QVERIFY(first.start());
        QVERIFY2(first.waitForOutput(putAwayState, 20000), first.output().constData());
        QTest::qWait(1000);
        QVERIFY2(!first.output().contains(windowShown), "the window stays away until the second start");

        const QString secondCache = m_environment->root() + QStringLiteral("/second-cache");
        PlayerProcess second(QStringLiteral(KORVEL_PLAYER_BINARY));
        second.setEnvironmentValue(QStringLiteral("KORVEL_CACHE_DIR"), secondCache);
        QVERIFY(second.start());
        QVERIFY2(second.waitForExit(15000), "the second start ends by itself");
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(!QDir(secondCache).exists(), "the second start leaves the cache alone");

        QVERIFY2(first.waitForOutput(windowShown, 10000), first.output().constData());
        QVERIFY(first.isRunning());
    }

    void firstInstanceGoneLeavesTheWayFree_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed with SIGKILL") << true;
        QTest::newRow("quit through its close button") << false;
    }

    void firstInstanceGoneLeavesTheWayFree()
    {
        QFETCH(bool, killed);
        {
            PlayerProcess gone(QStringLiteral(KORVEL_STARTUP_PROBE));
            if (!killed)
                gone.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_CLOSE_AFTER_MS"), QStringLiteral("1500"));
            QVERIFY(gone.start());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath()), 20000);
            if (killed) {
                QVERIFY(gone.waitForOutput("korvel.lyrics", 20000)); // well into its start-up
                gone.process().kill();
            }
            QVERIFY(gone.waitForExit(20000));
            QCOMPARE(QFile::exists(lockPath()), killed);
        }

        PlayerProcess next(QStringLiteral(KORVEL_STARTUP_PROBE));
        next.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_MAIN_WINDOW"), QStringLiteral("minimise"));
        QVERIFY(next.start());
        QVERIFY2(next.waitForOutput("probe: main window Minimized", 20000), next.output().constData());

        // It holds the guard now: a further start wakes it.
        PlayerProcess further(QStringLiteral(KORVEL_PLAYER_BINARY));
        QVERIFY(further.start());
        QVERIFY(further.waitForExit(15000));
        QCOMPARE(further.process().exitCode(), 0);
        QVERIFY2(next.waitForOutput(windowShown, 10000), next.output().constData());
    }

    void unusableLockStillLetsThePlayerStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no usable runtime directory") << QStringLiteral("no runtime directory");
        QTest::newRow("lock path taken by a directory") << QStringLiteral("directory");
        QTest::newRow("lock file that names no process") << QStringLiteral("garbage");
    }

    void unusableLockStillLetsThePlayerStart()
    {
        QFETCH(QString, damage);
        PlayerProcess player(QStringLiteral(KORVEL_STARTUP_PROBE));
        player.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_MAIN_WINDOW"), QStringLiteral("minimise"));
        if (damage == QLatin1String("no runtime directory")) {
            // Regular files where the runtime directory and Qt's fallback under the temporary directory would be: no
            // one, root included, can create a directory there.
            const QString blocker = m_environment->root() + QStringLiteral("/not-a-directory");
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            player.setEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"), blocker);
            player.setEnvironmentValue(QStringLiteral("TMPDIR"), blocker);
        } else if (damage == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(lockPath()));
        } else {
            QFile lock(lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("not a lock\n");
        }

        QVERIFY(player.start());
        QVERIFY2(player.waitForOutput("probe: main window Minimized", 20000), player.output().constData());
        QVERIFY(player.output().contains("单实例锁不可用"));
        QVERIFY(player.isRunning());
    }

private:
    QString lockPath() const { return m_environment->runtimeDir() + QStringLiteral("/KorvelMusic.lock"); }

    std::unique_ptr<TestEnvironment> m_environment;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
