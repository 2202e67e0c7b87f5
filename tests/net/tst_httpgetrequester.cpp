// The GET requester against a real server on 127.0.0.1: one outcome per request, the watchdog, headers.
#include "net/httpgetrequester.h"
#include "arrival.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Outcomes
{
    explicit Outcomes(HttpGetRequester &requester)
        : received(&requester, &HttpGetRequester::dataReceived)
        , failed(&requester, &HttpGetRequester::requestFailed)
        , timedOut(&requester, &HttpGetRequester::requestTimeout)
    { }
    int total() const { return int(received.count() + failed.count()); }
    QSignalSpy received;
    QSignalSpy failed;
    QSignalSpy timedOut;
};

} // namespace

class TestHttpGetRequester : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void deliversTheBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("json") << QByteArray(R"({"data":[1,2,3]})");
        QTest::newRow("empty body") << QByteArray();
    }

    void deliversTheBody()
    {
        QFETCH(QByteArray, body);
        m_server.setResponse(QStringLiteral("/top/song"), TestHttpResponse::json(body));
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.fetchData(m_server.url(QStringLiteral("/top/song")));
        QTRY_COMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.received.count(), 1);
        QCOMPARE(outcomes.received.at(0).at(0).toByteArray(), body);
        QCOMPARE(outcomes.timedOut.count(), 0);
        QCOMPARE(m_server.requests().at(0).method, QByteArray("GET"));
    }

    void httpErrorIsAFailure()
    {
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.fetchData(m_server.url(QStringLiteral("/missing")));
        QTRY_COMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.failed.count(), 1);
        QVERIFY2(outcomes.failed.at(0).at(0).toString().contains(QStringLiteral("Not Found")),
            qPrintable(outcomes.failed.at(0).at(0).toString()));
        // The watchdog must have stopped: nothing more arrives later.
        QTest::qWait(150);
        QCOMPARE(outcomes.timedOut.count(), 0);
        QCOMPARE(outcomes.total(), 1);
    }

    void supersededRequestIsNeverReported()
    {
        TestHttpResponse slow = TestHttpResponse::json("first");
        slow.delayMs = 200;
        m_server.setResponse(QStringLiteral("/first"), slow);
        m_server.setResponse(QStringLiteral("/second"), TestHttpResponse::json("second"));
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.fetchData(m_server.url(QStringLiteral("/first")));
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/first")), 1);
        requester.fetchData(m_server.url(QStringLiteral("/second")));
        QTRY_COMPARE(outcomes.total(), 1);
        // The server is done with the first request once its connection closed: answered late, or dropped by the
        // client when the second one replaced it.
        QTRY_COMPARE(m_server.closedConnectionCount(QStringLiteral("/first")), 1);
        Arrival::takeIn();
        QCOMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.received.at(0).at(0).toByteArray(), QByteArray("second"));
    }

    void supersededFailureIsNeverReported()
    {
        m_server.setResponse(QStringLiteral("/ok"), TestHttpResponse::json("ok"));
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.fetchData(QStringLiteral("http://127.0.0.1:9/refused"));
        requester.fetchData(m_server.url(QStringLiteral("/ok")));
        QTRY_COMPARE(outcomes.total(), 1);
        QTest::qWait(100);
        QCOMPARE(outcomes.failed.count(), 0);
        QCOMPARE(outcomes.received.count(), 1);
    }

    void silentServerTimesOutThenFails()
    {
        TestHttpResponse silent;
        silent.neverAnswer = true;
        m_server.setResponse(QStringLiteral("/silent"), silent);
        HttpGetRequester requester(150);
        QStringList order;
        connect(&requester, &HttpGetRequester::requestTimeout, this, [&order] { order << "timeout"; });
        connect(&requester, &HttpGetRequester::requestFailed, this, [&order] { order << "failed"; });
        connect(&requester, &HttpGetRequester::dataReceived, this, [&order] { order << "data"; });
        requester.fetchData(m_server.url(QStringLiteral("/silent")));
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QStringList { "timeout", "failed" }));
        QTest::qWait(200);
        QCOMPARE(order.size(), 2);
    }

    void watchdogMeasuresTheWholeRequest()
    {
        // Data keeps trickling in, but the request as a whole takes longer than the time-out.
        TestHttpResponse trickle = TestHttpResponse::json(QByteArray(2000, 'x'));
        trickle.bytesPerSecond = 2000;
        m_server.setResponse(QStringLiteral("/trickle"), trickle);
        HttpGetRequester requester(300);
        Outcomes outcomes(requester);
        requester.fetchData(m_server.url(QStringLiteral("/trickle")));
        QTRY_COMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.timedOut.count(), 1);
        QCOMPARE(outcomes.failed.count(), 1);
    }

    void setTimeoutWhileInFlightRestartsTheWatchdog()
    {
        TestHttpResponse slow = TestHttpResponse::json("late");
        slow.delayMs = 400;
        m_server.setResponse(QStringLiteral("/slow"), slow);
        HttpGetRequester requester(10000);
        Outcomes outcomes(requester);
        requester.fetchData(m_server.url(QStringLiteral("/slow")));
        requester.setTimeout(100);
        QTRY_COMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.timedOut.count(), 1);
        QCOMPARE(outcomes.failed.count(), 1);

        requester.setTimeout(3000);
        requester.fetchData(m_server.url(QStringLiteral("/slow")));
        QTRY_COMPARE(outcomes.total(), 2);
        QCOMPARE(outcomes.received.count(), 1);
    }

    void headersFollowTheUserAgentInNameOrder()
    {
        m_server.setResponse(QStringLiteral("/h"), TestHttpResponse::json("{}"));
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.setHeader("X-Zeta", "1");
        requester.setHeader("Accept-Language", "zh");
        requester.setHeader("X-Alpha", "old");
        requester.setHeader("X-Alpha", "new");
        requester.fetchData(m_server.url(QStringLiteral("/h")));
        QTRY_COMPARE(outcomes.total(), 1);

        const TestHttpRequest sent = m_server.requests().constLast();
        QCOMPARE(sent.header("User-Agent"), QByteArray("MyApp/1.0"));
        QCOMPARE(sent.header("X-Alpha"), QByteArray("new"));
        QStringList order;
        for (const auto &header : sent.headers) {
            const QByteArray name = header.first;
            if (name == "User-Agent" || name == "X-Zeta" || name == "Accept-Language" || name == "X-Alpha")
                order << QString::fromLatin1(name);
        }
        QCOMPARE(order, (QStringList { "User-Agent", "Accept-Language", "X-Alpha", "X-Zeta" }));

        requester.clearHeaders();
        requester.fetchData(m_server.url(QStringLiteral("/h")));
        QTRY_COMPARE(outcomes.total(), 2);
        QVERIFY(m_server.requests().constLast().header("X-Zeta").isEmpty());
    }

    void unusableUrlsFail_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("unparsable") << QStringLiteral("http://[::1");
        QTest::newRow("unsupported scheme") << QStringLiteral("gopher://127.0.0.1/x");
        QTest::newRow("empty") << QString();
    }

    void unusableUrlsFail()
    {
        QFETCH(QString, url);
        HttpGetRequester requester;
        Outcomes outcomes(requester);
        requester.fetchData(url);
        QTRY_COMPARE(outcomes.total(), 1);
        QCOMPARE(outcomes.failed.count(), 1);
        QVERIFY(!outcomes.failed.at(0).at(0).toString().isEmpty());
    }

    void aHandlerMayStartTheNextRequest()
    {
        m_server.setResponse(QStringLiteral("/a"), TestHttpResponse::json("a"));
        m_server.setResponse(QStringLiteral("/b"), TestHttpResponse::json("b"));
        HttpGetRequester requester;
        QList<QByteArray> bodies;
        connect(&requester, &HttpGetRequester::dataReceived, this, [&](const QByteArray &body) {
            bodies << body;
            if (body == "a")
                requester.fetchData(m_server.url(QStringLiteral("/b")));
        });
        requester.fetchData(m_server.url(QStringLiteral("/a")));
        QTRY_COMPARE(bodies.size(), 2);
        QCOMPARE(bodies.at(1), QByteArray("b"));
    }

private:
    TestHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestHttpGetRequester)
#include "tst_httpgetrequester.moc"
