// The check of the settings page against a real loopback server: what a user sees for an answer, a silent server,
// an error status and a page that is not the service, and that a slow answer to an earlier check does not overwrite
// a later one.
#include "settings/servicesettings.h"
#include "interfacetranslation.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Runs ServiceSettings against a loopback HTTP server and reads back the state and text of its two
// checks, one for the service and one for the room. init() puts working answers in place before
// each data row, and a test then replaces or adds only the route it is about. A check of a usable
// address is first seen as Checking and has to be awaited, while an unusable address has failed by
// the time check() returns. Tests that compare texts run once per interface language, with a fresh
// ServiceSettings each time.
class TestServiceSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        // Routes outlive a test because the server is shared by the whole class; without this an
        // error or silent answer from one row would still be there in the next.
        m_server.clearRoutes();
        m_server.setResponse(QStringLiteral("/api/search/hot"), TestHttpResponse::json(R"({"data":{}})"));
        m_server.setResponse(QStringLiteral("/rooms"), TestHttpResponse::json(R"({"rooms":[]})"));
    }

    void checkShowsWhatHappened_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text"); // how the shown text begins
        QTest::addColumn<QString>("english");
        QTest::newRow("the service") << TestHttpResponse::json(R"({"data":{}})") << int(ServiceSettings::Reached)
                                     << "连接成功（" << "Connected (";
        // The body is valid JSON, so only the status 502 can make this row fail. The expected text
        // stops after the colon, which leaves the reason that follows it open.
        QTest::newRow("error status") << TestHttpResponse::json("{}", 502) << int(ServiceSettings::Failed)
                                      << "连接失败：" << "Connection failed: ";
        TestHttpResponse page;
        page.contentType = "text/html";
        page.body = "<html></html>";
        QTest::newRow("a web page") << page << int(ServiceSettings::Failed) << "连接失败：回答不是 JSON"
                                    << "Connection failed: The answer is not JSON";
        TestHttpResponse silent;
        // The server never ends this request, so the check has to give up by itself. The row takes
        // about 5 s for each language, which is why the wait in the test allows 10 s.
        silent.neverAnswer = true;
        QTest::newRow("silent") << silent << int(ServiceSettings::Failed) << "连接失败：5 秒内没有回答"
                                << "Connection failed: No answer within 5 s";
    }

    void checkShowsWhatHappened()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, english);
        m_server.setResponse(QStringLiteral("/api/search/hot"), answer);
        for (const QString &language : interfaceLanguages) {
            const InterfaceTranslation translation(language);
            QVERIFY(translation.ready());
            ServiceSettings settings;
            settings.check(m_server.url(QStringLiteral("/api")), roomHost());
            // No events are processed between check() and these two comparisons, so the state and
            // its text must already have been set inside check(), however quickly the server
            // answers.
            QCOMPARE(settings.serviceCheck(), ServiceSettings::Checking);
            QCOMPARE(settings.serviceCheckText(), language == QLatin1String("en") ? "Connecting…" : "正在连接…");
            QTRY_VERIFY_WITH_TIMEOUT(settings.serviceCheck() != ServiceSettings::Checking, 10000);
            QCOMPARE(int(settings.serviceCheck()), state);
            QVERIFY2(settings.serviceCheckText().startsWith(language == QLatin1String("en") ? english : text),
                qPrintable(settings.serviceCheckText()));
            // The room check keeps its working answer in every row, so it has to succeed even
            // where the service check beside it has failed.
            QTRY_COMPARE(settings.roomCheck(), ServiceSettings::Reached);
        }
    }

    void laterCheckIsNotOverwrittenByAnEarlierSlowAnswer()
    {
        // The slow answer is an error on purpose: if it did overwrite the later result, the state
        // would turn from Reached to Failed and be noticed.
        TestHttpResponse slow = TestHttpResponse::json("{}", 500);
        slow.delayMs = 1500;
        m_server.setResponse(QStringLiteral("/slow/search/hot"), slow);
        ServiceSettings settings;
        settings.check(m_server.url(QStringLiteral("/slow")), roomHost());
        // The second check may start only once the first request has reached the server. Otherwise
        // the first could be dropped before it was sent, and no late answer would be on its way.
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/slow/search/hot")), 1);
        QElapsedTimer sinceSlowArrived;
        sinceSlowArrived.start();
        settings.check(m_server.url(QStringLiteral("/api")), roomHost());
        QTRY_COMPARE(settings.serviceCheck(), ServiceSettings::Reached);
        // The slow answer is due 1.5 s after its request arrived; the later check's result stands past that.
        QSignalSpy changed(&settings, &ServiceSettings::checkChanged);
        // Waits only for what is left of 2 s. If the later check took 300 ms, this waits 1700 ms
        // and ends about 500 ms after the slow answer was due; if more than 2 s have gone by, qMax
        // keeps the wait from going negative.
        QTest::qWait(qMax<qint64>(0, 2000 - sinceSlowArrived.elapsed()));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(settings.serviceCheck(), ServiceSettings::Reached);
    }

    void unusableAddressesAreRefusedAndNothingIsStored_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("room");
        QTest::newRow("no scheme") << "127.0.0.1/api" << "ws://127.0.0.1:1/path";
        QTest::newRow("other scheme") << "ws://127.0.0.1/api" << "http://127.0.0.1";
    }

    void unusableAddressesAreRefusedAndNothingIsStored()
    {
        QFETCH(QString, service);
        QFETCH(QString, room);
        // Both variables are removed so that an address from the surrounding environment cannot
        // take part in the comparisons with the defaults below.
        qunsetenv("KORVEL_SERVICE_URL");
        qunsetenv("KORVEL_ROOM_SERVER");
        for (const QString &language : interfaceLanguages) {
            const InterfaceTranslation translation(language);
            QVERIFY(translation.ready());
            const bool english = language == QLatin1String("en");
            ServiceSettings settings;
            QSignalSpy changed(&settings, &ServiceSettings::changed);
            QCOMPARE(settings.setServiceBaseUrl(service),
                english ? "Enter an address starting with http:// or https://" : "请输入 http:// 或 https:// 开头的地址");
            QCOMPARE(settings.setRoomServerHost(room),
                english ? "Enter host[:port], optionally with ws:// or wss://" : "请输入 主机[:端口]，可加 ws:// 或 wss://");
            QCOMPARE(changed.count(), 0);
            QCOMPARE(settings.serviceBaseUrl(), settings.defaultServiceBaseUrl());
            QCOMPARE(settings.roomServerHost(), settings.defaultRoomServerHost());
            // check() is given the addresses directly, so it has to refuse them itself, whatever
            // the setters did before. The results are compared without waiting, so the refusal
            // must be complete when the call returns.
            settings.check(service, room);
            QCOMPARE(settings.serviceCheck(), ServiceSettings::Failed);
            QCOMPARE(settings.roomCheck(), ServiceSettings::Failed);
            const QString refused = english ? QStringLiteral("Connection failed: Invalid address")
                                            : QStringLiteral("连接失败：地址无效");
            QCOMPARE(settings.serviceCheckText(), refused);
            QCOMPARE(settings.roomCheckText(), refused);
        }
    }

private:
    // The port is read at each call, which is meaningful only after initTestCase() has made the
    // server listen.
    QString roomHost() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port()); }

    TestEnvironment m_environment;
    TestHttpServer m_server;
};

QTEST_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
