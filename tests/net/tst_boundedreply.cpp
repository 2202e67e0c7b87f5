// The one request helper against a real server on 127.0.0.1, honest and hostile: whole bodies, the size cap while
// data arrives, the deadline and the inactivity time-out, streaming a piece per event-loop turn, error texts without
// the query, and query encoding.
#include "net/boundedreply.h"
#include "net/serviceurl.h"
#include "backgroundhttpserver.h"
#include "eventloopwatch.h"
#include "testhttpserver.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets Qt Test carry the enum in a data column and fetch it again. The macro has to stand outside
// any namespace, and the alias below names the same type, so it serves for the alias too.
Q_DECLARE_METATYPE(Net::BoundedReply::Failure)

using Failure = Net::BoundedReply::Failure;

namespace {

constexpr qint64 cap = 1024 * 1024;
// At most 1 MiB, 5000 ms for the whole request, 2000 ms without data. The inactivity limit is
// clearly the shorter one, so the elapsed time tells which of the two ended a request.
constexpr Net::RequestLimits testLimits { cap, 5000, 2000 };

TestHttpResponse endless()
{
    TestHttpResponse response;
    response.endless = true;
    return response;
}

// The letters repeat after 23 bytes, a length that does not divide the usual buffer sizes. A block
// of 4096 bytes lost, doubled or swapped therefore shifts the pattern and shows in a comparison,
// which a constant fill would hide.
QByteArray patterned(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char('a' + i % 23);
    return data;
}

// Runs the request to its end and says how long it took.
struct Run
{
    // Owned by the result, so the failure, body and error text can still be read after fetch() has
    // returned. It also makes Run movable but not copyable.
    std::unique_ptr<Net::BoundedReply> reply;
    qint64 elapsedMs = 0;
};

} // namespace

// The server is shared by the cases, while the request side is built anew in each. Most cases set
// a route, start a request, attach a spy to finished and let the event loop run until it fires.
class TestBoundedReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Routes and recorded requests would otherwise carry over from the previous case: the request
    // count in cancelEndsSilently starts from zero because of this.
    void init()
    {
        m_server.withServer([](TestHttpServer &server) {
            server.clearRoutes();
            server.clearRequests();
        });
    }

    void deliversTheWholeBody_data()
    {
        QTest::addColumn<TestHttpResponse>("response");
        // One byte under the cap, so it must still pass; the row with cap + 1 in the failures
        // covers the other side.
        const QByteArray body = patterned(cap - 1);
        QTest::newRow("at once") << TestHttpResponse::json(body);
        TestHttpResponse withoutLength = TestHttpResponse::json(body);
        // The client cannot learn the size beforehand here and has to count what arrives.
        withoutLength.sendContentLength = false;
        QTest::newRow("no content length") << withoutLength;
        TestHttpResponse throttled = TestHttpResponse::json(body);
        // 1 MiB at 4 MiB per second takes about a quarter of a second, so the body comes in many
        // pieces but well within the deadline.
        throttled.bytesPerSecond = 4 * 1024 * 1024;
        QTest::newRow("throttled") << throttled;
        // An empty body is a success and must not be taken for a failed request.
        QTest::newRow("empty") << TestHttpResponse::json(QByteArray());
    }

    void deliversTheWholeBody()
    {
        QFETCH(TestHttpResponse, response);
        m_server.setResponse(QStringLiteral("/body"), response);
        const Run run = fetch(QStringLiteral("/body"), testLimits);
        QCOMPARE(run.reply->failure(), Failure::None);
        QVERIFY(run.reply->succeeded());
        QCOMPARE(run.reply->body(), response.body);
        QCOMPARE(run.reply->httpStatus(), 200);
        QVERIFY(run.reply->errorText().isEmpty());
    }

    void hostileAnswersEndAsFailures_data()
    {
        QTest::addColumn<TestHttpResponse>("response");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<qint64>("withinMs");

        QTest::newRow("endless") << endless() << Failure::TooLarge << qint64(3000);
        // The rest would come slowly: only the client giving up ends the connection.
        TestHttpResponse declared = endless();
        // The announced length alone is one byte too much. With a trickle every second the cap
        // would not be reached by counting within the 2500 ms allowed, so the refusal has to come
        // from the header.
        declared.declaredLength = cap + 1;
        declared.trickleIntervalMs = 1000;
        QTest::newRow("announces too much") << declared << Failure::TooLarge << qint64(testLimits.deadlineMs / 2);
        // 1,048,577 bytes, the smallest body that has to be refused.
        QTest::newRow("one byte past the cap")
            << TestHttpResponse::json(patterned(cap + 1)) << Failure::TooLarge << qint64(3000);
        TestHttpResponse trickle = TestHttpResponse::json(patterned(100));
        trickle.trickleIntervalMs = 500; // never silent for the inactivity time-out, never done by the deadline
        // The pauses of 500 ms stay below the inactivity limit of 2000, so the deadline of 5000
        // has to end this one. The allowance of 7500 leaves room for a slow machine.
        QTest::newRow("trickle") << trickle << Failure::TimedOut << qint64(testLimits.deadlineMs * 3 / 2);
        TestHttpResponse silent;
        silent.neverAnswer = true;
        // Ended by the inactivity time-out: well before the deadline would have ended it.
        const qint64 beforeTheDeadline = (testLimits.inactivityMs + testLimits.deadlineMs) / 2;
        // The bound is (2000 + 5000) / 2 = 3500 ms, halfway between the two limits.
        QTest::newRow("silent") << silent << Failure::TimedOut << beforeTheDeadline;
        TestHttpResponse late = TestHttpResponse::json("{}");
        // The answer would come after 3500 ms, when the request has already ended at about 2000.
        // It is a proper answer, but too late to count.
        late.delayMs = testLimits.inactivityMs + 1500;
        QTest::newRow("answers after the inactivity time-out") << late << Failure::TimedOut << beforeTheDeadline;
        // An answer with status 500 is a failure even though its body arrived whole.
        QTest::newRow("http error") << TestHttpResponse::json("{}", 500) << Failure::Network
                                    << qint64(testLimits.deadlineMs / 2);
    }

    void hostileAnswersEndAsFailures()
    {
        QFETCH(TestHttpResponse, response);
        QFETCH(Failure, failure);
        QFETCH(qint64, withinMs);
        m_server.setResponse(QStringLiteral("/hostile"), response);
        const Run run = fetch(QStringLiteral("/hostile"), testLimits);
        QCOMPARE(run.reply->failure(), failure);
        QVERIFY(!run.reply->succeeded());
        // A failed request hands out no partial body, so a caller cannot take a cut answer for a
        // complete one.
        QVERIFY(run.reply->body().isEmpty());
        QVERIFY(!run.reply->errorText().isEmpty());
        QVERIFY2(run.elapsedMs <= withinMs, qPrintable(QString::number(run.elapsedMs)));
        // Data arrives in pieces, so the last one may cross the cap before it is noticed. 64 KiB
        // is the overshoot allowed for that.
        QVERIFY(run.reply->bytesReceived() <= cap + 64 * 1024);
        // The connection is given up, so the server stops sending.
        QTRY_COMPARE_WITH_TIMEOUT(openConnections(), 0, 10000);
    }

    void streamsAPiecePerTurnAndKeepsTheLoopTurning()
    {
        m_server.setResponse(QStringLiteral("/endless"), endless());
        QNetworkAccessManager manager;
        // 64 MiB in pieces of at most 64 KiB makes at least 1024 of them. The time limits are
        // wide, so that the size cap is what ends the endless answer.
        const Net::RequestLimits limits { 64 * 1024 * 1024, 20000, 5000 };
        std::unique_ptr<Net::BoundedReply> reply(Net::get(manager, QNetworkRequest(QUrl(m_server.url("/endless"))),
            limits, nullptr, Net::BoundedReply::Body::Stream));
        qint64 largestPiece = 0;
        qint64 streamed = 0;
        connect(reply.get(), &Net::BoundedReply::received, this, [&](const QByteArray &piece) {
            largestPiece = qMax<qint64>(largestPiece, piece.size());
            streamed += piece.size();
            // Blocks the event loop for a millisecond per piece on purpose. If the pieces were
            // handed over back to back, these pauses would add up to one long gap.
            QThread::usleep(1000); // a disk that takes its time
        });
        const EventLoopWatch loop(10);
        QSignalSpy finished(reply.get(), &Net::BoundedReply::finished);
        QVERIFY(finished.wait(20000));
        // Read straight after the wait, before the checks take time of their own.
        const qint64 longestGap = loop.longestGapMs();
        QCOMPARE(reply->failure(), Failure::TooLarge);
        // When streaming, the pieces belong to the receiver and are not collected a second time in
        // the reply.
        QVERIFY(reply->body().isEmpty());
        QVERIFY(streamed <= limits.maxBytes);
        // Together with the line above, this puts the streamed amount between 64 MiB less 256 KiB
        // and 64 MiB: the data before the cap is delivered, and what lies beyond it is not.
        QVERIFY(streamed > limits.maxBytes - 256 * 1024);
        QVERIFY(largestPiece <= 64 * 1024);
        // Taken in one go, the thousand pieces would hold the loop for over a second.
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
    }

    void cancelEndsSilently()
    {
        TestHttpResponse trickle = endless();
        // Keeps the answer under way slowly, so the cancel meets a running transfer and not one
        // that has already hit the cap.
        trickle.trickleIntervalMs = 50;
        m_server.setResponse(QStringLiteral("/endless"), trickle);
        // Connections of earlier cases may still be closing. Counting starts from zero, so that
        // the one seen later is this request's own.
        QTRY_COMPARE(openConnections(), 0);
        QNetworkAccessManager manager;
        std::unique_ptr<Net::BoundedReply> reply(
            Net::get(manager, QNetworkRequest(QUrl(m_server.url("/endless"))), testLimits, nullptr));
        QSignalSpy finished(reply.get(), &Net::BoundedReply::finished);
        // The request itself has arrived, not merely a connection: one that an earlier case's closing connection
        // stands in for, or one cancelled before it was sent, stays open as an idle connection of the manager.
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/endless")), 1);
        QTRY_COMPARE(openConnections(), 1);
        reply->cancel();
        QTRY_COMPARE(openConnections(), 0);
        // Gives the event loop time to deliver a finished signal that was queued or comes late;
        // checking at once could miss it.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
    }

    void setDeadlineRestartsIt()
    {
        TestHttpResponse late = TestHttpResponse::json("late");
        // Longer than the 200 ms deadline the request starts with, and shorter than the 5000 ms
        // set afterwards. The reply can therefore arrive only if the new deadline replaces the old
        // one.
        late.delayMs = 1500;
        m_server.setResponse(QStringLiteral("/late"), late);
        QNetworkAccessManager manager;
        std::unique_ptr<Net::BoundedReply> reply(
            Net::get(manager, QNetworkRequest(QUrl(m_server.url("/late"))), { cap, 200, 0 }, nullptr));
        // Called before the event loop turns again, so the first deadline has had no chance to
        // fire. The inactivity limit of 0 must not end the request either, although the server is
        // silent for 1500 ms.
        reply->setDeadline(5000);
        QSignalSpy finished(reply.get(), &Net::BoundedReply::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(reply->succeeded());
        QCOMPARE(reply->body(), QByteArray("late"));
    }

    void errorTextsLeaveTheQueryOut_data()
    {
        QTest::addColumn<QString>("url");
        // Holds percent sequences and a fragment, so that a text built from the decoded address
        // would be caught as well as one from the encoded form.
        const QString query = QStringLiteral("?password=s3cr%2Bt%20x&token=t0ken#frag");
        // No route is set for this path, as init() has cleared them.
        QTest::newRow("http error") << m_server.url(QStringLiteral("/missing") + query);
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:9/login") + query;
        QTest::newRow("unknown scheme") << QStringLiteral("gopher://127.0.0.1/login") + query;
    }

    void errorTextsLeaveTheQueryOut()
    {
        QFETCH(QString, url);
        QNetworkAccessManager manager;
        std::unique_ptr<Net::BoundedReply> reply(
            Net::get(manager, QNetworkRequest(QUrl(url, QUrl::TolerantMode)), testLimits, nullptr));
        QSignalSpy finished(reply.get(), &Net::BoundedReply::finished);
        // The spy is attached after get() has returned, so even a request that fails at once, as
        // with the unknown scheme, has to report it from the event loop. A signal sent inside
        // get() would be missed here.
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->failure(), Failure::Network);
        const QString text = reply->errorText();
        QVERIFY(!text.isEmpty());
        // The password is searched by its first letters, which read the same whether the rest is
        // encoded or not.
        for (const char *secret : { "s3cr", "t0ken", "password", "frag" })
            QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
    }

    void queryValuesAreFullyEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ampersand and equals") << QStringLiteral("a&b=c");
        // Must become 1%20%2B%201: a space written as "+" and a real plus would look alike to a
        // form decoder.
        QTest::newRow("plus and space") << QStringLiteral("1 + 1");
        QTest::newRow("hash") << QStringLiteral("#tag");
        // The percent signs are part of the value and need encoding themselves, giving %2541%25.
        // Left as they are, %41 would be read back as "A".
        QTest::newRow("percent sequence") << QStringLiteral("%41%");
        QTest::newRow("chinese") << QStringLiteral("周杰伦 晴天");
        // The key stays even without a value: keywords=&page=1.
        QTest::newRow("empty") << QString();
    }

    void queryValuesAreFullyEncoded()
    {
        QFETCH(QString, value);
        m_server.setResponse(QStringLiteral("/q"), TestHttpResponse::json("{}"));
        const QUrl url = Net::withQuery(QUrl(m_server.url(QStringLiteral("/q"))),
            { { QStringLiteral("keywords"), value }, { QStringLiteral("page"), QStringLiteral("1") } });
        QNetworkAccessManager manager;
        std::unique_ptr<Net::BoundedReply> reply(Net::get(manager, QNetworkRequest(url), testLimits, nullptr));
        QSignalSpy finished(reply.get(), &Net::BoundedReply::finished);
        QVERIFY(finished.wait(5000));
        TestHttpRequest sent;
        // Copied out while the server is held, because the request list belongs to the server and
        // must not be read from here otherwise.
        m_server.withServer([&sent](TestHttpServer &server) { sent = server.requests().constLast(); });
        // Compares the raw query as the server received it, so a change made by QUrl or the
        // network layer on the way would show too.
        const QByteArray expected = "keywords=" + QUrl::toPercentEncoding(value) + "&page=1";
        QCOMPARE(sent.rawQuery, expected);
        // A form-decoding service reads the value back unchanged: no "+" is left to turn into a space.
        QVERIFY(!sent.rawQuery.contains('+'));
    }

private:
    Run fetch(const QString &path, const Net::RequestLimits &limits)
    {
        // On the heap and parented to the test, since the reply handed back outlives this
        // function. deleteLater leaves the deletion to the event loop instead of doing it under
        // the reply's feet.
        auto *manager = new QNetworkAccessManager(this);
        Run run;
        QElapsedTimer clock;
        clock.start();
        run.reply.reset(Net::get(*manager, QNetworkRequest(QUrl(m_server.url(path))), limits, nullptr));
        QSignalSpy finished(run.reply.get(), &Net::BoundedReply::finished);
        // Waits 5 seconds beyond the deadline, so a request that overruns is still measured and
        // the run cannot hang. A request that never ends gives a warning here, and the caller's
        // checks on the reply decide.
        if (!finished.wait(limits.deadlineMs + 5000))
            qWarning("the request did not end");
        run.elapsedMs = clock.elapsed();
        manager->deleteLater();
        return run;
    }

    // The count is written through a reference to a local variable, so the function passed in must
    // have run by the time withServer returns. Callers poll this, as closing a connection takes a
    // moment to reach the server.
    int openConnections()
    {
        int open = 0;
        m_server.withServer([&open](TestHttpServer &server) { open = server.openConnections(); });
        return open;
    }

    // Lives as long as the test object, so its address is already available when the data
    // functions build their rows.
    BackgroundHttpServer m_server;
};

// Requests and timers need an event loop but no screen, so a core application is enough.
QTEST_GUILESS_MAIN(TestBoundedReply)
#include "tst_boundedreply.moc"
