// The real player restores the last song of the saved queue shortly after it starts, once, without being asked:
// seen from the loopback music service, which the restore asks for the song's URL and lyric. A media key pressed
// the moment the player appears on the session bus is not undone by that restore.
#include "platform/cachefilenames.h"
#include "privatesessionbus.h"
#include "testaudio.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestStartupRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastSongIsRestoredOnceAfterStart()
    {
        TestHttpServer service;
        QVERIFY(service.listen());
        const TestEnvironment environment(service.url(QStringLiteral("/api")));
        QFile queue(environment.cacheDir() + QStringLiteral("/playlist_cache.json"));
        QVERIFY(queue.open(QIODevice::WriteOnly));
        queue.write(R"({"currentIndex":1,"percent":0.5,"playlist":[{"songhash":"s0","title":"a"},)"
                    R"({"songhash":"s1","title":"b"}]})");
        queue.close();
        int restoreRequests = 0;
        connect(&service, &TestHttpServer::requestReceived, this, [&](const TestHttpRequest &request) {
            if (request.path == QLatin1String("/api/song/url"))
                restoreRequests += request.queryValue(QStringLiteral("hash")) == QLatin1String("s1") ? 1 : 100;
        });

        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
        QVERIFY(player.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(restoreRequests, 1, 20000);
        QTRY_COMPARE(service.requestCount(QStringLiteral("/api/search/lyric")), 1);
        QTest::qWait(1500);
        QCOMPARE(restoreRequests, 1);
        player.kill();
        player.waitForFinished(5000);
    }

    // Media-key daemons and playerctl call as soon as the name shows up, before the last song is back.
    void playAsSoonAsTheNameAppearsPlays()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isRunning(), "dbus-daemon did not start");
        const TestEnvironment environment;
        QFile audio(environment.cacheDir() + QLatin1Char('/')
            + CacheFiles::audioName(QStringLiteral("晴天"), QStringLiteral("周杰伦")));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write(TestAudio::melodyWav(8000));
        audio.close();
        QFile queue(environment.cacheDir() + QStringLiteral("/playlist_cache.json"));
        QVERIFY(queue.open(QIODevice::WriteOnly));
        queue.write(R"({"currentIndex":0,"percent":0,"playlist":[{"songhash":"s0","title":"晴天",)"
                    R"("singername":"周杰伦","duration":"00:08"}]})");
        queue.close();

        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        player.setProcessEnvironment(variables);
        player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
        QVERIFY(player.waitForStarted(10000));
        const QDBusConnection keys = bus.connect(QStringLiteral("media-keys"));
        const QString name = QStringLiteral("org.mpris.MediaPlayer2.korvelmusic");
        QTRY_VERIFY_WITH_TIMEOUT(keys.interface()->isServiceRegistered(name).value(), 20000);
        const auto call = [&](const QString &interface, const QString &method, const QVariantList &arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                name, QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
            message.setArguments(arguments);
            QDBusPendingCall pending = keys.asyncCall(message);
            return QTest::qWaitFor([&] { return pending.isFinished(); }, 5000) ? pending.reply() : QDBusMessage();
        };
        const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
        QCOMPARE(call(playerInterface, QStringLiteral("Play"), {}).type(), QDBusMessage::ReplyMessage);
        const auto property = [&](const QString &property) {
            const QDBusMessage reply = call(
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), { playerInterface, property });
            return reply.arguments().value(0).value<QDBusVariant>().variant();
        };
        // Well past the restore, which puts the song back paused half a second into the run: still playing.
        QTRY_VERIFY_WITH_TIMEOUT(property(QStringLiteral("Position")).toLongLong() > 1500000, 20000);
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        player.kill();
        player.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestStartupRestore)
#include "tst_startuprestore.moc"
