// One player per user, with real processes: a second start wakes the first and ends with 0 without touching the
// cache, also through a flood of connections held open; connections that do not ask are closed and wake nothing; a
// second start that cannot reach a live holder of the lock says so and ends; a killed or ended first instance leaves
// the way free; a lock that cannot be used never stops the player from starting. The first instance is the start-up probe with the player's own main document, which reports its main
// window's visibility.
#include "platform/instancepaths.h"
#include "playerprocess.h"
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QByteArray windowShown = "probe: main window Windowed";
const QByteArray noAnswer = "运行中的实例没有应答";

using Connections = std::vector<std::unique_ptr<QLocalSocket>>;

// Connections to the running player's server as another program of the user might open them, each sending the
// bytes given (or nothing) and then holding on.
Connections connectMany(int count, const QByteArray &bytes)
{
    Connections connections;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        if (!bytes.isEmpty()) {
            QLocalSocket *raw = socket.get();
            QObject::connect(raw, &QLocalSocket::connected, raw, [raw, bytes] { raw->write(bytes); });
        }
        socket->connectToServer(Platform::instanceServerName(QStringLiteral("KorvelMusic")));
        connections.push_back(std::move(socket));
    }
    return connections;
}

int stillOpen(const Connections &connections)
{
    return int(std::count_if(connections.cbegin(), connections.cend(),
        [](const std::unique_ptr<QLocalSocket> &socket) { return socket->state() != QLocalSocket::UnconnectedState; }));
}

int connectedCount(const Connections &connections)
{
    return int(std::count_if(connections.cbegin(), connections.cend(),
        [](const std::unique_ptr<QLocalSocket> &socket) { return socket->state() == QLocalSocket::ConnectedState; }));
}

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

    // Connections that do not ask the player to come to the front are closed within a second and bring nothing to
    // the front, however many are held open.
    void connectionsThatDoNotAskAreClosed_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1000 silent") << 1000 << QByteArray();
        QTest::newRow("other bytes") << 50 << QByteArray("hello\n");
        QTest::newRow("the request cut short") << 50 << QByteArray("KorvelMusic sh");
        QTest::newRow("the request and more") << 50 << QByteArray("KorvelMusic show\nand more");
    }

    void connectionsThatDoNotAskAreClosed()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, bytes);
        PlayerProcess first(QStringLiteral(KORVEL_STARTUP_PROBE));
        QVERIFY2(startHiddenInTheTray(first), first.output().constData());

        const Connections connections = connectMany(count, bytes);
        QTRY_VERIFY2_WITH_TIMEOUT(stillOpen(connections) == 0,
            qPrintable(QStringLiteral("%1 of %2 still open").arg(stillOpen(connections)).arg(count)), 10000);
        // Every connection has been answered by its close: none of them brought the window back.
        QVERIFY2(!first.output().contains(windowShown), first.output().constData());
        QVERIFY(first.isRunning());
    }

    // A thousand connections held open while the player is started again: the second start still reaches it.
    void aSecondStartGetsThroughAFlood()
    {
        PlayerProcess first(QStringLiteral(KORVEL_STARTUP_PROBE));
        QVERIFY2(startHiddenInTheTray(first), first.output().constData());

        const Connections flood = connectMany(1000, QByteArray());
        PlayerProcess second(QStringLiteral(KORVEL_PLAYER_BINARY));
        QVERIFY(second.start());
        QVERIFY2(second.waitForExit(15000), "the second start ends by itself");
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(!second.output().contains(noAnswer), second.output().constData());
        QVERIFY2(first.waitForOutput(windowShown, 10000), first.output().constData());
    }

    // The lock is held by a live process that does not answer as the player does: the second start says so and ends
    // with 0 soon, never starting a second player.
    void aSecondStartThatCannotReachThePlayerSaysSoAndEnds_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("no server") << QStringLiteral("none");
        QTest::newRow("a server that never answers") << QStringLiteral("silent");
        QTest::newRow("a server that never accepts") << QStringLiteral("full");
    }

    void aSecondStartThatCannotReachThePlayerSaysSoAndEnds()
    {
        QFETCH(QString, holder);
        QLockFile lock(lockPath());
        QVERIFY(lock.tryLock(0));
        const QString name = Platform::instanceServerName(QStringLiteral("KorvelMusic"));
        QLocalServer server;
        Connections filling;
        if (holder != QLatin1String("none")) {
            server.setListenBacklogSize(1);
            server.setMaxPendingConnections(1);
            QVERIFY(server.listen(name));
        }
        if (holder == QLatin1String("full")) {
            // Nothing is taken from the server: one connection pending, the backlog full behind it.
            filling = connectMany(4, QByteArray());
            QTRY_VERIFY(connectedCount(filling) >= 2);
        }

        PlayerProcess second(QStringLiteral(KORVEL_PLAYER_BINARY));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(second.start());
        QVERIFY2(second.waitForExit(10000), "the second start ends by itself");
        const qint64 ranMs = clock.elapsed();
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.output().contains(noAnswer), second.output().constData());
        QVERIFY2(!QFile::exists(m_environment->cacheDir() + QStringLiteral("/lyrics_config.json")),
            "no second player started");
        // It gives up after about 2 s; the bound leaves room for a slow start on a loaded machine and still tells
        // that from waiting on a socket that never answers.
        QVERIFY2(ranMs < 5000, qPrintable(QStringLiteral("ended after %1 ms").arg(ranMs)));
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
    static bool startHiddenInTheTray(PlayerProcess &first)
    {
        first.setEnvironmentValue(QStringLiteral("KORVEL_PROBE_MAIN_WINDOW"), QStringLiteral("hide"));
        return first.start() && first.waitForOutput("probe: main window Hidden", 20000);
    }

    QString lockPath() const { return m_environment->runtimeDir() + QStringLiteral("/KorvelMusic.lock"); }

    std::unique_ptr<TestEnvironment> m_environment;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
