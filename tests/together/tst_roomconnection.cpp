// The room link alone against real servers on loopback: a host that never answers, a link that goes silent (also when
// the check comes early), retries and their back-off, and what leaving and choosing a new endpoint do to a pending
// retry.
#include "interfacetranslation.h"
#include "testroomserver.h"
#include "together/roomconnection.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using State = RoomConnection::State;

RoomConnection::Timing quickTiming()
{
    RoomConnection::Timing timing;
    timing.connectTimeoutMs = 400;
    timing.reconnectBaseDelayMs = 100;
    timing.maxReconnectDelayMs = 400;
    timing.maxReconnectAttempts = 3;
    timing.heartbeatIntervalMs = 100;
    timing.minHeartbeatIntervalMs = 50;
    timing.closeGraceMs = 200;
    return timing;
}

QUrl endpoint(const TestRoomServer &server)
{
    return QUrl(server.host() + QStringLiteral("/ws?userid=u&roomid=r"));
}

// A port on which nothing listens.
QUrl closedEndpoint()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port));
}

// Opens the link to the server and waits until it is up.
bool openLink(RoomConnection &link, const TestRoomServer &server)
{
    link.reset(endpoint(server));
    link.connectToServer();
    return QTest::qWaitFor([&link] { return link.state() == State::Connected; }, 2000);
}

// A server that takes the connection and then never speaks, not even to answer a heartbeat.
struct SilentRoom
{
    SilentRoom() { server.setAnswersHeartbeats(false); }
    bool open() { return server.listen() && openLink(link, server); }

    TestRoomServer server;
    RoomConnection link { quickTiming(), nullptr };
    QSignalSpy dropped { &link, &RoomConnection::dropped };
};

QList<State> states(const QSignalSpy &spy)
{
    QList<State> list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().value<State>());
    return list;
}

} // namespace

class TestRoomConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHostThatNeverAnswersTimesOutIntoARetry_data()
    {
        addLanguageRows("连接超时", "Connection timed out"); // what the room page shows
    }

    void aHostThatNeverAnswersTimesOutIntoARetry()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        // Accepts the connection and then says nothing, not even the handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        RoomConnection link(quickTiming(), nullptr);
        QSignalSpy dropped(&link, &RoomConnection::dropped);
        QSignalSpy stateChanges(&link, &RoomConnection::stateChanged);
        QSignalSpy errors(&link, &RoomConnection::errorOccurred);
        link.reset(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort())));
        link.connectToServer();
        QCOMPARE(link.state(), State::Connecting);
        QVERIFY(dropped.wait(2000));
        QCOMPARE(link.state(), State::Disconnected);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), shown);
        QVERIFY(QTest::qWaitFor([&] { return states(stateChanges).contains(State::Reconnecting); }, 2000));
    }

    void aSilentLinkIsDetected()
    {
        // The server takes the connection and never sends anything: a half-open link as the client sees it.
        SilentRoom room;
        QSignalSpy logs(&room.link, &RoomConnection::logMessage);
        QVERIFY(room.open());
        // Five periods of 100 ms, then the grace for the close.
        QVERIFY(room.dropped.wait(3000));
        bool logged = false;
        for (const QList<QVariant> &arguments : logs)
            logged = logged || arguments.first().toString().startsWith(QStringLiteral("心跳超时"));
        QVERIFY(logged);
    }

    void messagesKeepTheLinkAlive()
    {
        SilentRoom room;
        QVERIFY(room.open());
        for (int i = 0; i < 12; ++i) {
            QTest::qWait(100);
            room.server.send({ { QStringLiteral("type"), QStringLiteral("heartbeat_ack") } });
        }
        QCOMPARE(room.dropped.count(), 0);
        QCOMPARE(room.link.state(), State::Connected);
        // Heartbeats went out meanwhile.
        QVERIFY(room.server.received().size() >= 5);
    }

    void retriesBackOffUntilTheyAreUsedUp()
    {
        RoomConnection link(quickTiming(), nullptr);
        QSignalSpy failed(&link, &RoomConnection::connectFail);
        QElapsedTimer clock;
        QList<qint64> drops;
        QList<qint64> retries;
        connect(&link, &RoomConnection::dropped, this, [&] { drops.append(clock.elapsed()); });
        connect(&link, &RoomConnection::stateChanged, this, [&](State state) {
            if (state == State::Reconnecting)
                retries.append(clock.elapsed());
        });
        clock.start();
        link.reset(closedEndpoint());
        link.connectToServer();
        QVERIFY(failed.wait(5000));
        QCOMPARE(retries.size(), 3);
        QCOMPARE(drops.size(), 4);
        // 100, 200 and 400 ms after each failure; a coarse timer may fire a little early.
        const QList<qint64> delays { 100, 200, 400 };
        for (int i = 0; i < 3; ++i)
            QVERIFY2(retries[i] - drops[i] >= delays[i] * 9 / 10, qPrintable(QString::number(retries[i] - drops[i])));
        QCOMPARE(failed.count(), 1);
    }

    void whatTheUserDoesDuringBackOffCancelsTheRetry_data()
    {
        QTest::addColumn<bool>("joinsAnotherRoom");
        QTest::newRow("joins another room") << true;
        QTest::newRow("leaves") << false;
    }

    void whatTheUserDoesDuringBackOffCancelsTheRetry()
    {
        QFETCH(bool, joinsAnotherRoom);
        TestRoomServer server;
        QVERIFY(server.listen());
        RoomConnection link(quickTiming(), nullptr);
        QSignalSpy dropped(&link, &RoomConnection::dropped);
        QSignalSpy stateChanges(&link, &RoomConnection::stateChanged);
        QSignalSpy failed(&link, &RoomConnection::connectFail);
        link.reset(closedEndpoint());
        link.connectToServer();
        QVERIFY(dropped.wait(2000));
        // A retry is due in 100 ms; the user joins another room or leaves meanwhile.
        if (joinsAnotherRoom) {
            link.reset(endpoint(server));
            link.connectToServer();
            QVERIFY(QTest::qWaitFor([&] { return link.state() == State::Connected; }, 2000));
        } else {
            link.leave();
        }
        stateChanges.clear();
        // Well past the moment the retry was due: its timer would have fired before this wait ends.
        QTest::qWait(600);
        QVERIFY(!states(stateChanges).contains(State::Reconnecting));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(link.state(), joinsAnotherRoom ? State::Connected : State::Disconnected);
        QCOMPARE(server.memberCount(), joinsAnotherRoom ? 1 : 0);
    }

    void aJoinUnderWayIsNotCutByTheOldRetry()
    {
        // The new room's host takes its time with the handshake, so the join is still under way when the retry of
        // the earlier drop would be due.
        QTcpServer slow;
        QVERIFY(slow.listen(QHostAddress::LocalHost));
        int attempts = 0;
        connect(&slow, &QTcpServer::newConnection, this, [&] {
            while (slow.hasPendingConnections()) {
                slow.nextPendingConnection();
                ++attempts;
            }
        });
        // A connect time-out far beyond the retry's 100 ms, so that only the retry could cut the join.
        RoomConnection::Timing timing = quickTiming();
        timing.connectTimeoutMs = 30000;
        RoomConnection link(timing, nullptr);
        QSignalSpy dropped(&link, &RoomConnection::dropped);
        QSignalSpy stateChanges(&link, &RoomConnection::stateChanged);
        link.reset(closedEndpoint());
        link.connectToServer();
        QVERIFY(dropped.wait(2000));
        stateChanges.clear();
        link.reset(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(slow.serverPort())));
        link.connectToServer();
        // Past the retry's 100 ms.
        QTest::qWait(300);
        QCOMPARE(link.state(), State::Connecting);
        QCOMPARE(states(stateChanges), QList<State> { State::Connecting });
        QCOMPARE(attempts, 1);
    }

    void aCheckThatComesBeforeTheLimitWaitsForTheRest()
    {
        // The silence check was armed for a limit of five 100 ms periods; a longer heartbeat set after connecting
        // makes that check come too early, as a coarse timer's may. The link must still be found silent later.
        SilentRoom room;
        QVERIFY(room.open());
        QElapsedTimer clock;
        clock.start();
        room.link.setHeartbeatInterval(1);
        QVERIFY(room.dropped.wait(9000));
        // Not before the new limit of five seconds.
        QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    }

    void leavingStopsRetriesAndANewEndpointAllowsThemAgain()
    {
        TestRoomServer server;
        QVERIFY(server.listen());
        RoomConnection link(quickTiming(), nullptr);
        QSignalSpy dropped(&link, &RoomConnection::dropped);
        QSignalSpy stateChanges(&link, &RoomConnection::stateChanged);
        link.reset(endpoint(server));
        link.connectToServer();
        QVERIFY(QTest::qWaitFor([&] { return link.state() == State::Connected; }, 2000));
        link.leave();
        QCOMPARE(link.state(), State::Disconnected);
        QTest::qWait(300);
        QCOMPARE(dropped.count(), 0);
        QVERIFY(!states(stateChanges).contains(State::Reconnecting));

        // Another room later: a drop there is retried again.
        link.reset(QUrl(server.host() + QStringLiteral("/ws?userid=u&roomid=other")));
        link.connectToServer();
        QVERIFY(QTest::qWaitFor([&] { return link.state() == State::Connected; }, 2000));
        QVERIFY(link.autoReconnect());
        server.dropAll();
        QVERIFY(dropped.wait(2000));
        QVERIFY(QTest::qWaitFor([&] { return link.state() == State::Connected; }, 3000));
    }

    void anInvalidRoomAddressIsRefusedAtOnce_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error"); // how the room page's text begins
        const std::pair<const char *, QUrl> urls[] = { { "none", QUrl() },
            { "unclosed IPv6 host", QUrl(QStringLiteral("ws://[::1/ws")) },
            { "bad port", QUrl(QStringLiteral("ws://127.0.0.1:99999/ws")) } };
        for (const auto &[name, url] : urls)
            addRowPerLanguage(name, "无效的服务器URL: ", "Invalid server URL: ",
                [&url = url](QTestData &row, const QString &language, const QString &shown) {
                    row << url << language << shown;
                });
    }

    // Nothing is tried and nothing retried; the error names the address so that the user can mend the setting.
    void anInvalidRoomAddressIsRefusedAtOnce()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, language);
        QFETCH(QString, error);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        RoomConnection link(quickTiming(), nullptr);
        QSignalSpy errors(&link, &RoomConnection::errorOccurred);
        QSignalSpy stateChanges(&link, &RoomConnection::stateChanged);
        QSignalSpy dropped(&link, &RoomConnection::dropped);
        QSignalSpy failed(&link, &RoomConnection::connectFail);
        link.reset(url);
        link.connectToServer();
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.at(0).at(0).toString().startsWith(error),
            qPrintable(errors.at(0).at(0).toString()));
        QCOMPARE(link.state(), State::Disconnected);
        // Past the first retry the back-off would have set up.
        QTest::qWait(2 * quickTiming().reconnectBaseDelayMs);
        QCOMPARE(states(stateChanges), QList<State>());
        QCOMPARE(dropped.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(errors.count(), 1);
    }

    void heartbeatIntervalHasAFloor()
    {
        RoomConnection link;
        link.setHeartbeatInterval(3);
        QCOMPARE(link.heartbeatIntervalMs(), 5000);
        link.setHeartbeatInterval(45);
        QCOMPARE(link.heartbeatIntervalMs(), 45000);
    }
};

QTEST_GUILESS_MAIN(TestRoomConnection)
#include "tst_roomconnection.moc"
