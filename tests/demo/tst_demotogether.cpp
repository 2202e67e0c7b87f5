// Two real players listening together in one room of the demo service: the join sequence, a shared add, play state
// and song changes, chat, a restarted server, and leaving. The service runs on a thread of its own, since the
// media player blocks the test's thread while it opens an http source.
#include "backgrounddemoservice.h"
#include "demotestsupport.h"
#include "playback/playlistmanager.h"
#include "playback/roomlink.h"
#include "testenvironment.h"
#include "together/websocketclient.h"

#include "player/playbackengine.h"

namespace {

// One member of a room: a playlist manager, its engine and its own client. Members are built in
// the order written and destroyed in reverse, so the spies start on a finished client and are gone
// before it, and the client goes before the manager.
struct Listener
{
    PlaylistManager manager;
    WebSocketClient client { nullptr };
    QSignalSpy notices { &client, &WebSocketClient::serverNotice };
    QSignalSpy states { &client, &WebSocketClient::connectionStateChanged };
    QSignalSpy received { &client, &WebSocketClient::jsonReceived };

    // Attaching happens in the constructor body, after the spies exist, so signals the client
    // emits from here on are already recorded.
    Listener() { RoomLink::attach(manager, client); }

    PlaybackEngine *player() { return manager.engine(); }
    bool playing() { return player()->isPlaying(); }
    // Compares the second argument of each recorded notice; the first is ignored. The count covers
    // the listener's whole life unless the spy is cleared.
    int noticeCount(const QString &mode) const
    {
        int count = 0;
        for (const QList<QVariant> &arguments : notices)
            count += arguments.at(1).toString() == mode ? 1 : 0;
        return count;
    }
    // Builds a filtered copy in message order, leaving out entries of other types. It may be
    // empty, so callers check or wait for the size before taking first().
    QList<QVariantMap> chats() const
    {
        QList<QVariantMap> list;
        for (const QVariant &entry : client.messages()) {
            if (entry.toMap().value(QStringLiteral("type")) == QStringLiteral("chat"))
                list.append(entry.toMap());
        }
        return list;
    }
};

} // namespace

// The service and environment are shared by all tests here, while each test gets a new pair of
// listeners and a room of its own.
class TestDemoTogether : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the environment needs the running service's address, and the room server
    // variable is set before init() creates the first client.
    void initTestCase()
    {
        m_service = std::make_unique<BackgroundDemoService>();
        m_environment = std::make_unique<TestEnvironment>(m_service->apiBaseUrl());
        qputenv("KORVEL_ROOM_SERVER", m_service->roomServerHost().toUtf8());
    }

    // The room number grows before each test, so the first one joins "together-1" and the next
    // "together-2", and songs or chat from an earlier test can't show up.
    void init()
    {
        m_alice = std::make_unique<Listener>();
        m_bob = std::make_unique<Listener>();
        ++m_room;
    }

    void cleanup()
    {
        m_alice.reset();
        m_bob.reset();
    }

    void joinAndAddReachBothMembers()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 connectedAt = -1;
        // A disconnect leaves the stored time as it was; only a new connection overwrites it.
        connect(&m_alice->client, &WebSocketClient::connectionStatusChanged, this,
            [&](bool connected) { connectedAt = connected ? clock.elapsed() : connectedAt; });
        qint64 firstListAt = -1;
        // The check for a negative value keeps the time of the first 208, even if another one
        // follows.
        connect(&m_alice->client, &WebSocketClient::jsonReceived, this, [&](const QJsonObject &message) {
            if (message.value(QStringLiteral("action")).toInt() == 208 && firstListAt < 0)
                firstListAt = clock.elapsed();
        });
        QVERIFY(join(*m_alice, QStringLiteral("alice")));
        // Waiting for the count first lets the next line compare the order once. It also means the
        // 208 has arrived, so firstListAt is set before it is used below.
        QTRY_VERIFY(answeredActions(*m_alice).size() == 3);
        QCOMPARE(answeredActions(*m_alice), (QList<int> { 208, 212, 200 }));
        // The join waits its delay after the connection; a coarse timer may end up to 5 % early.
        QVERIFY2(firstListAt - connectedAt >= WebSocketClient::joinDelayMs * 95 / 100,
            QByteArray::number(firstListAt - connectedAt));
        QVERIFY(join(*m_bob, QStringLiteral("bob")));

        const DemoSong &song = m_service->songs().at(0);
        addSong(*m_alice, song);
        for (Listener *listener : { m_alice.get(), m_bob.get() }) {
            QTRY_COMPARE(listener->manager.togetherplaylist().size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(listener->manager.currentTitle(), song.title, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(listener->playing(), 8000);
        }
        // Only the sender is told about its add. Once the success notice is in, the loading one
        // must already have come, so it is compared without waiting.
        QTRY_COMPARE(m_alice->noticeCount(QStringLiteral("success")), 1);
        QCOMPARE(m_alice->noticeCount(QStringLiteral("loading")), 1);
        QCOMPARE(m_bob->notices.count(), 0);
    }

    void playStateAndSongChangesReachTheOther()
    {
        QVERIFY(join(*m_alice, QStringLiteral("alice")));
        QVERIFY(join(*m_bob, QStringLiteral("bob")));
        // Two songs are added so that there is a next one to change to: songs 1 and 2 of the
        // service take playlist indexes 0 and 1.
        addSong(*m_alice, m_service->songs().at(1));
        addSong(*m_alice, m_service->songs().at(2));
        QTRY_VERIFY_WITH_TIMEOUT(m_alice->playing() && m_bob->playing(), 8000);
        // Bob acts and Alice is checked, so the change must have crossed the room. Both the
        // manager's paused flag and the engine's real state have to follow.
        m_bob->client.pauseTogether();
        QTRY_VERIFY_WITH_TIMEOUT(m_alice->manager.isPaused() && !m_alice->playing(), 5000);
        m_bob->client.resumeTogether();
        QTRY_VERIFY_WITH_TIMEOUT(!m_alice->manager.isPaused() && m_alice->playing(), 5000);
        m_alice->client.playNextTogether();
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->manager.currentTitle(), m_service->songs().at(2).title, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->playing(), 8000);
        QCOMPARE(m_bob->manager.currentIndex(), 1);
    }

    void chatAppearsOnceAtBoth()
    {
        QVERIFY(join(*m_alice, QStringLiteral("alice")));
        QVERIFY(join(*m_bob, QStringLiteral("bob")));
        // The spy is created before sending, so the message can't arrive unseen.
        QSignalSpy chatAtBob(&m_bob->client, &WebSocketClient::chatMessageReceived);
        m_alice->client.sendChatMessage(QStringLiteral("  一起听吧  "));
        // No event loop has run since the send, so this line can only be the one the client added
        // itself, marked "_local" until the echo comes.
        QCOMPARE(m_alice->chats().size(), 1);
        QVERIFY(m_alice->chats().first().value(QStringLiteral("_local")).toBool());
        QVERIFY(chatAtBob.wait(5000));
        // Alice's own line is replaced by the room's echo of it.
        QTRY_VERIFY(!m_alice->chats().first().contains(QStringLiteral("_local")));
        // A size of 1 shows the echo took the place of the local line instead of adding a second
        // one, and the text has lost its surrounding spaces.
        for (Listener *listener : { m_alice.get(), m_bob.get() }) {
            QCOMPARE(listener->chats().size(), 1);
            QCOMPARE(listener->chats().first().value(QStringLiteral("message")).toString(), QStringLiteral("一起听吧"));
            QVERIFY(!listener->chats().first().contains(QStringLiteral("_local")));
        }
    }

    void aRestartedServerBringsBothBack()
    {
        QVERIFY(join(*m_alice, QStringLiteral("alice")));
        QVERIFY(join(*m_bob, QStringLiteral("bob")));
        // Read before the service is destroyed, because the clients keep retrying the same address
        // and the new service must listen there.
        const quint16 port = m_service->port();
        int retries = 0;
        connect(&m_alice->client, &WebSocketClient::connectionStateChanged, this,
            [&](WebSocketClient::ConnectionState state) { retries += state == WebSocketClient::Reconnecting ? 1 : 0; });
        // From here until the new service is made, m_service is null and must not be used.
        m_service.reset();
        QTRY_VERIFY(!m_alice->client.isConnected() && !m_bob->client.isConnected());
        QCOMPARE(m_alice->manager.getplaylist_type(), PlaylistManager::NORMAL);
        // Back after the first retry failed: a later one finds it. The back-off's timing is checked with injected
        // delays in tst_roomconnection.
        QTRY_VERIFY_WITH_TIMEOUT(retries >= 1, 10000);
        m_service = std::make_unique<BackgroundDemoService>(port);
        QTRY_VERIFY_WITH_TIMEOUT(m_alice->client.isConnected() && m_bob->client.isConnected(), 20000);
        QVERIFY(retries >= 2);
        QCOMPARE(m_bob->manager.getplaylist_type(), PlaylistManager::TOGETHER);
        // The new room plays for both.
        const DemoSong &song = m_service->songs().at(3);
        addSong(*m_bob, song);
        QTRY_VERIFY_WITH_TIMEOUT(m_alice->playing() && m_bob->playing(), 8000);
        QCOMPARE(m_alice->manager.currentTitle(), song.title);
        // Lets both players run for a while before comparing. Either may be ahead, hence the
        // absolute value; 4000 and 2500 ms, 1500 apart, would pass.
        QTest::qWait(1500);
        const qint64 apart = qAbs(m_alice->player()->position() - m_bob->player()->position());
        QVERIFY2(apart < 3000, qPrintable(QString::number(apart)));
    }

    void leavingRestoresTheNormalSongWithoutRetry()
    {
        const DemoSong &normal = m_service->songs().at(4);
        // Gives Bob a song of his own before he joins, so that leaving has something to restore.
        m_bob->manager.addSong(normal.title, normal.hash, QStringLiteral("歌手"), QString(), QString(), QString());
        m_bob->manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_bob->playing(), 8000);
        QVERIFY(join(*m_alice, QStringLiteral("alice")));
        QVERIFY(join(*m_bob, QStringLiteral("bob")));
        addSong(*m_alice, m_service->songs().at(5));
        QTRY_COMPARE_WITH_TIMEOUT(m_bob->manager.currentTitle(), m_service->songs().at(5).title, 5000);
        // Drops the states from joining, so the count below covers only what leaving causes.
        m_bob->states.clear();
        m_bob->client.disconnectFromServer();
        // These checks don't wait: the normal list, its title and the pause must be in place when
        // disconnectFromServer() returns.
        QCOMPARE(m_bob->manager.getplaylist_type(), PlaylistManager::NORMAL);
        QCOMPARE(m_bob->manager.currentTitle(), normal.title);
        QVERIFY(m_bob->manager.isPaused());
        // Leaves time for an unwanted retry or restart of playback to show itself. A retry would
        // add a state change and push the count past 1.
        QTest::qWait(3000);
        QVERIFY(!m_bob->playing());
        QCOMPARE(m_bob->states.count(), 1);
        // Alice stays in the room and keeps playing.
        QVERIFY(m_alice->client.isConnected());
        QVERIFY(m_alice->playing());
    }

private:
    // Returns once the client is connected, or false after 5 seconds. The replies to the join
    // sequence may still be on their way, so a test that needs them waits for them itself.
    bool join(Listener &listener, const QString &user)
    {
        listener.client.setUrl(QStringLiteral("together-%1").arg(m_room), user);
        return QTest::qWaitFor([&] { return listener.client.isConnected(); }, 5000);
    }

    // Goes through the client, not the manager, so the song reaches the room. It doesn't wait for
    // the result; callers poll for it.
    static void addSong(Listener &listener, const DemoSong &song)
    {
        listener.client.addSongToTogether(
            song.title, song.hash, QStringLiteral("歌手"), QStringLiteral("专辑"), QString(), QString());
    }

    // Codes of the replies to the join sequence, in the order they arrived.
    static QList<int> answeredActions(const Listener &listener)
    {
        QList<int> actions;
        for (const QList<QVariant> &arguments : listener.received) {
            // A message without a numeric action gives 0 here and is skipped by the test below.
            const int action = arguments.first().toJsonObject().value(QStringLiteral("action")).toInt();
            if (action == 208 || action == 212 || action == 200)
                actions.append(action);
        }
        return actions;
    }

    // Destruction runs from the last member up, so any remaining listeners go before the
    // environment and the service they use.
    std::unique_ptr<BackgroundDemoService> m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<Listener> m_alice;
    std::unique_ptr<Listener> m_bob;
    int m_room = 0;
};

QTEST_MAIN(TestDemoTogether)
#include "tst_demotogether.moc"
