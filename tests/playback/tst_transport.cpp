// The transport's rules (who may play, go next, go back and seek) on the user's own queue and in a room, and what
// each action does: real playback of cached songs on the user's queue, requests to a loopback room server in a room.
#include "playbacktesting.h"
#include "testenvironment.h"
#include "testroomserver.h"

#include "playback/roomlink.h"
#include "playback/transport.h"
#include "together/websocketclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 6000;

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_environment.clearCache(); }

    void rules_data()
    {
        QTest::addColumn<QString>("mode"); // "own", "room", "room without client"
        QTest::addColumn<int>("songs");
        QTest::addColumn<bool>("loaded"); // the first song loaded, paused: its length is known
        QTest::addColumn<bool>("canPlay");
        QTest::addColumn<bool>("canGoPrevious");
        QTest::addColumn<bool>("canSeek");
        QTest::newRow("own, empty") << "own" << 0 << false << false << false << false;
        QTest::newRow("own, queued") << "own" << 2 << false << true << true << false;
        QTest::newRow("own, loaded") << "own" << 2 << true << true << true << true;
        QTest::newRow("room, empty") << "room" << 0 << false << true << false << false;
        QTest::newRow("room, loaded") << "room" << 2 << true << true << false << false;
        QTest::newRow("room without client") << "room without client" << 2 << true << false << false << false;
    }

    void rules()
    {
        QFETCH(QString, mode);
        QFETCH(int, songs);
        QFETCH(bool, loaded);
        QFETCH(bool, canPlay);
        QFETCH(bool, canGoPrevious);
        QFETCH(bool, canSeek);
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        WebSocketClient room(nullptr);
        QStringList hashes;
        for (int i = 0; i < songs; ++i)
            hashes << QStringLiteral("s%1").arg(i);
        QVERIFY(queueCachedSongs(manager, hashes, songMs));
        if (loaded) {
            manager.playSongbyindex(0);
            QTRY_VERIFY(manager.playerDuration() > 0);
            manager.setPaused(true);
        }
        QSignalSpy changed(&transport, &Transport::changed);
        if (mode != QLatin1String("own")) {
            manager.changeplaylisttype(PlaylistManager::TOGETHER);
            if (mode == QLatin1String("room"))
                transport.setRoom(&room);
            QVERIFY(!changed.isEmpty());
        }

        QCOMPARE(transport.inRoom(), mode != QLatin1String("own"));
        QCOMPARE(transport.canPlay(), canPlay);
        QCOMPARE(transport.canGoNext(), canPlay);
        QCOMPARE(transport.canGoPrevious(), canGoPrevious);
        QCOMPARE(transport.canSeek(), canSeek);
        // The same rules are what QML reads.
        QCOMPARE(transport.property("canSeek").toBool(), canSeek);
    }

    // A room client that goes away takes the room's requests with it.
    void roomClientGoingAwayIsNoticed()
    {
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        manager.changeplaylisttype(PlaylistManager::TOGETHER);
        auto room = std::make_unique<WebSocketClient>(nullptr);
        transport.setRoom(room.get());
        QVERIFY(transport.canGoNext());
        QSignalSpy changed(&transport, &Transport::changed);
        room.reset();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!transport.canGoNext());
        transport.next(); // nothing to ask: nothing happens
    }

    // On the user's queue the actions play what the user hears.
    void ownQueueActions()
    {
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, songMs));

        transport.play(); // nothing loaded: the first song
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(manager.currentIndex(), 0);
        QVERIFY(!manager.isPaused());
        transport.playPause();
        QTRY_VERIFY(!isPlaying(manager));
        QVERIFY(manager.isPaused());
        transport.playPause();
        QTRY_VERIFY(isPlaying(manager));

        transport.next();
        QTRY_COMPARE(manager.currentTitle(), QStringLiteral("歌曲b"));
        transport.previous();
        QTRY_COMPARE(manager.currentTitle(), QStringLiteral("歌曲a"));
        transport.previous(); // before the first comes the last
        QTRY_COMPARE(manager.currentTitle(), QStringLiteral("歌曲c"));

        QTRY_VERIFY(transport.canSeek());
        transport.seek(0.5);
        QTRY_VERIFY(manager.engine()->position() >= songMs / 2 - 500);
        transport.pause();
        QTRY_VERIFY(!isPlaying(manager));
        transport.pause(); // paused already: stays so
        QVERIFY(manager.isPaused());
    }

    // In a room the room decides: play, pause and next are requests to it, previous and seek ask nothing.
    void roomActionsAreRequests()
    {
        TestRoomServer server;
        QVERIFY(server.listen());
        qputenv("KORVEL_ROOM_SERVER", server.host().toUtf8());
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        WebSocketClient room(nullptr);
        RoomLink::attach(manager, room);
        room.setUrl(QStringLiteral("r"), QStringLiteral("u"));
        QTRY_VERIFY(room.isConnected());
        QVERIFY(transport.inRoom());
        QTRY_COMPARE(server.actions(), (QList<int> { 208, 212, 200 }));
        server.clearReceived();

        // The room's song has not started: the member is paused, so the play button asks the room to resume.
        QVERIFY(manager.isPaused());
        transport.previous();
        transport.seek(0.5);
        transport.playPause();
        transport.next();
        QTRY_COMPARE(server.actions(), (QList<int> { 204, 201 }));
        QCOMPARE(manager.currentIndex(), -1);
        room.disconnectFromServer();
        qunsetenv("KORVEL_ROOM_SERVER");
    }

private:
    TestEnvironment m_environment;
};

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
