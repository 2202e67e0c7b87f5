// Where requests go: the base URL and room server from environment, settings or defaults.
#include "net/serviceendpoints.h"
#include "testenvironment.h"

#include <QSettings>
#include <QTest>

class TestServiceEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        qunsetenv("KORVEL_SERVICE_URL");
        qunsetenv("KORVEL_ROOM_SERVER");
        settings().clear();
    }

    void baseUrl_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("plain");
        QTest::newRow("default") << ""
                                 << ""
                                 << "http://127.0.0.1:3950/api"
                                 << "http://127.0.0.1:3950/api";
        QTest::newRow("setting") << ""
                                 << "https://music.example/api"
                                 << "https://music.example/api"
                                 << "http://music.example/api";
        QTest::newRow("environment wins") << "http://127.0.0.1:4000/api"
                                          << "https://music.example/api"
                                          << "http://127.0.0.1:4000/api"
                                          << "http://127.0.0.1:4000/api";
        QTest::newRow("trailing slash") << "https://music.example/api/"
                                        << ""
                                        << "https://music.example/api"
                                        << "http://music.example/api";
        // A damaged settings file must not point every request somewhere unusable.
        for (const char *damaged : { "not a url", "ftp://music.example/api", "file:///etc/passwd",
                 "https:///api", "http://music.example/api?x=1", "http://user:secret@music.example/api" })
            QTest::newRow(damaged) << "" << damaged << "http://127.0.0.1:3950/api"
                                   << "http://127.0.0.1:3950/api";
    }

    void baseUrl()
    {
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        QFETCH(QString, plain);
        if (!environment.isEmpty())
            qputenv("KORVEL_SERVICE_URL", environment.toUtf8());
        if (!setting.isEmpty())
            settings().setValue(QStringLiteral("serviceBaseUrl"), setting);
        QCOMPARE(ServiceEndpoints::serviceBaseUrl(), expected);
        QCOMPARE(ServiceEndpoints::plainHttpServiceBaseUrl(), plain);
        QCOMPARE(ServiceEndpoints::serviceUrl(QStringLiteral("/search/hot")).toString(),
            expected + QStringLiteral("/search/hot"));
    }

    void roomServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("webSocket");
        QTest::addColumn<QString>("roomList");
        QTest::newRow("default: loopback without TLS") << ""
                                                       << "ws://127.0.0.1:3950/ws"
                                                       << "http://127.0.0.1:3950/rooms";
        QTest::newRow("bare host uses TLS") << "rooms.example:8443"
                                            << "wss://rooms.example:8443/ws"
                                            << "https://rooms.example:8443/rooms";
        QTest::newRow("explicit wss") << "wss://rooms.example"
                                      << "wss://rooms.example/ws"
                                      << "https://rooms.example/rooms";
        QTest::newRow("explicit ws") << "ws://127.0.0.1:5000"
                                     << "ws://127.0.0.1:5000/ws"
                                     << "http://127.0.0.1:5000/rooms";
        QTest::newRow("IPv6 loopback") << "ws://[::1]:5000"
                                       << "ws://[::1]:5000/ws"
                                       << "http://[::1]:5000/rooms";
        for (const char *damaged : { "ws://rooms.example/ws", "http://rooms.example", "ws://", "rooms example",
                 "ws://rooms.example:99999", "ws://user@rooms.example" })
            QTest::newRow(damaged) << damaged << "ws://127.0.0.1:3950/ws"
                                   << "http://127.0.0.1:3950/rooms";
    }

    void roomServer()
    {
        QFETCH(QString, host);
        QFETCH(QString, webSocket);
        QFETCH(QString, roomList);
        if (!host.isEmpty())
            settings().setValue(QStringLiteral("roomServerHost"), host);
        QCOMPARE(ServiceEndpoints::roomWebSocketUrl(), webSocket);
        QCOMPARE(ServiceEndpoints::roomListUrl(), roomList);
    }

    void roomServerEnvironmentWins()
    {
        settings().setValue(QStringLiteral("roomServerHost"), QStringLiteral("rooms.example"));
        qputenv("KORVEL_ROOM_SERVER", "ws://127.0.0.1:6000");
        QCOMPARE(ServiceEndpoints::roomWebSocketUrl(), QStringLiteral("ws://127.0.0.1:6000/ws"));
    }

private:
    static QSettings &settings()
    {
        static QSettings store(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
            QString::fromLatin1(ServiceEndpoints::settingsApplication));
        return store;
    }

    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestServiceEndpoints)
#include "tst_serviceendpoints.moc"
