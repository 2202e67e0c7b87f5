// The real player restores the last song of the saved queue shortly after it starts, once, without being asked:
// seen from the loopback music service, which the restore asks for the song's URL and lyric.
#include "testenvironment.h"
#include "testhttpserver.h"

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
};

QTEST_GUILESS_MAIN(TestStartupRestore)
#include "tst_startuprestore.moc"
