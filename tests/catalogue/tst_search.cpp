// Keyword search and the hot-search list against a real server on 127.0.0.1: what is sent, how answers are read,
// and answers that are failures, not JSON, of the wrong types or far too large.
#include "catalogue/gethostsearch.h"
#include "catalogue/searchcomplex.h"
#include "net/requestlimits.h"
#include "arrival.h"
#include "jsonliteral.h"
#include "servicefixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString searchPath = QStringLiteral("/api/search");
const QString hotPath = QStringLiteral("/api/search/hot");

const QByteArray oneResult = "{'errcode':0,'data':{'total':1,'info':[{'songname':'old','hash':'h0'}]}}"_json;
const QByteArray oneKeyword = "{'data':{'list':[{'keywords':[{'keyword':'old'}]}]}}"_json;

struct SearchSpies
{
    explicit SearchSpies(SearchComplex &search)
        : items(&search, &SearchComplex::complexsearchitemsChanged)
        , total(&search, &SearchComplex::totalChanged)
        , finished(&search, &SearchComplex::loadFinished)
    { }
    QSignalSpy items;
    QSignalSpy total;
    QSignalSpy finished;
};

// An answer past the size cap: announced by its content length and sent at once, or streamed without a length.
TestHttpResponse hugeAnswer(bool streamed)
{
    QByteArray body = "{'errcode':0,'data':{'total':1,'info':[{'songname':'"_json;
    body += QByteArray(Net::maxServiceAnswerBytes + 1024, 'x');
    body += "'}]}}"_json;
    TestHttpResponse response = TestHttpResponse::json(body);
    response.sendContentLength = !streamed;
    response.bytesPerSecond = streamed ? 50 * 1024 * 1024 : 0;
    return response;
}

void expectLog(QtMsgType type, const QString &prefix)
{
    if (!prefix.isEmpty())
        QTest::ignoreMessage(type, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }
    void init()
    {
        m_service.reset();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void emptyInputSendsNothing()
    {
        SearchComplex search;
        GetHostSearch hotSearch;
        SearchSpies spies(search);
        QSignalSpy hotChanged(&hotSearch, &GetHostSearch::hostsearchitemsChanged);
        QTest::ignoreMessage(QtWarningMsg, "Empty URL provided");
        search.fetchComplexData(QString());
        QTest::ignoreMessage(QtWarningMsg, "Empty URL provided");
        hotSearch.fetchhostserachData(QString());
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), 0);
        QCOMPARE(spies.finished.count(), 0);
        QCOMPARE(hotChanged.count(), 0);
    }

    void keywordIsTheSingleValueOfKeywords_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::newRow("ampersand and equals") << QStringLiteral("rock&roll=1");
        QTest::newRow("hash") << QStringLiteral("C#m");
        QTest::newRow("spaces") << QStringLiteral("two  words ");
        QTest::newRow("plus") << QStringLiteral("C++");
        QTest::newRow("percent") << QStringLiteral("100%25");
        QTest::newRow("chinese") << QStringLiteral("周杰伦 晴天");
    }

    void keywordIsTheSingleValueOfKeywords()
    {
        QFETCH(QString, keyword);
        m_server.setResponse(searchPath, TestHttpResponse::json(oneResult));
        SearchComplex search;
        SearchSpies spies(search);
        search.fetchComplexData(keyword);
        QVERIFY(spies.finished.wait());

        const TestHttpRequest request = m_server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, searchPath);
        const QList<QByteArray> items = request.rawQuery.split('&');
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0).startsWith("keywords="));
        const QByteArray sentValue = items.at(0).mid(int(qstrlen("keywords=")));
        // No literal '+' or space: a form-decoding service would read those as spaces.
        QVERIFY2(!sentValue.contains('+') && !sentValue.contains(' '), sentValue.constData());
        QCOMPARE(QUrl::fromPercentEncoding(sentValue), keyword);
        QCOMPARE(items.at(1), QByteArray("page=1"));
    }

    void resultsAreMapped()
    {
        m_server.setResponse(searchPath,
            TestHttpResponse::json(
                "{'errcode':0,'data':{'total':42,'info':["
                "{'songname':'晴天','singername':'周杰伦','duration':245,'album_name':'叶惠美','hash':'H1',"
                "'trans_param':{'union_cover':'http://img/{size}/{size}.jpg'}},"
                "{'songname':'no cover','duration':3700}]}}"_json));
        SearchComplex search;
        SearchSpies spies(search);
        QList<QByteArray> order;
        connect(&search, &SearchComplex::loadFinished, this, [&order] { order << "loadFinished"; });
        connect(&search, &SearchComplex::complexsearchitemsChanged, this, [&order] { order << "items"; });
        connect(&search, &SearchComplex::totalChanged, this, [&order] { order << "total"; });
        search.fetchComplexData(QStringLiteral("晴天"));
        QVERIFY(spies.total.wait());

        QCOMPARE(order, (QList<QByteArray> { "loadFinished", "items", "total" }));
        QCOMPARE(search.total(), 42);
        const QVariantMap expected = {
            { QStringLiteral("songname"), QStringLiteral("晴天") },
            { QStringLiteral("singername"), QStringLiteral("周杰伦") },
            { QStringLiteral("duration"), QStringLiteral("04:05") },
            { QStringLiteral("album_name"), QStringLiteral("叶惠美") },
            { QStringLiteral("songhash"), QStringLiteral("H1") },
            { QStringLiteral("union_cover"), QStringLiteral("http://img/300/300.jpg") },
        };
        QCOMPARE(search.items().value(0).toMap(), expected);
        const QVariantMap second = search.items().value(1).toMap();
        QCOMPARE(second.value(QStringLiteral("union_cover")).toString(), QString());
        QCOMPARE(second.value(QStringLiteral("duration")).toString(), QStringLiteral("01:40"));
        QCOMPARE(search.secondsToMinutesSeconds(3700), QStringLiteral("01:40"));
    }

    void laterAnswers_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("logType");
        QTest::addColumn<QString>("log");

        // Failures keep the earlier results.
        QTest::newRow("errcode") << TestHttpResponse::json("{'errcode':20010,'data':{'total':0,'info':[]}}"_json)
                                 << false << int(QtWarningMsg) << "errcode: 20010";
        QTest::newRow("not JSON") << TestHttpResponse::json("<html>busy</html>") << false << int(QtDebugMsg)
                                  << "Failed to parse JSON";
        QTest::newRow("empty body") << TestHttpResponse::json("") << false << int(QtDebugMsg) << "Failed to parse JSON";
        // Qt's JSON reader takes only objects and arrays as documents.
        QTest::newRow("bare string") << TestHttpResponse::json("'text'"_json) << false << int(QtDebugMsg)
                                     << "Failed to parse JSON";
        QTest::newRow("http error") << TestHttpResponse::json(oneResult, 503) << false << int(QtWarningMsg)
                                    << "Network error:";
        QTest::newRow("huge, announced") << hugeAnswer(false) << false << int(QtWarningMsg) << "Network error:";
        QTest::newRow("huge, streamed") << hugeAnswer(true) << false << int(QtWarningMsg) << "Network error:";
        // Valid JSON without usable data is an answer with no results.
        QTest::newRow("array") << TestHttpResponse::json("[1,2,3]") << true << 0 << "";
        QTest::newRow("data is text") << TestHttpResponse::json("{'data':'x'}"_json) << true << 0 << "";
        QTest::newRow("wrong member types")
            << TestHttpResponse::json("{'errcode':'7','data':{'total':'9','info':{'a':1}}}"_json) << true << 0 << "";
    }

    void laterAnswers()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(bool, applied);
        QFETCH(int, logType);
        QFETCH(QString, log);
        SearchComplex search;
        SearchSpies spies(search);
        m_server.setResponse(searchPath, TestHttpResponse::json(oneResult));
        search.fetchComplexData(QStringLiteral("first"));
        QVERIFY(spies.total.wait());
        const QVariantList before = search.items();

        m_server.setResponse(searchPath, answer);
        expectLog(QtMsgType(logType), log);
        search.fetchComplexData(QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(spies.finished.count(), 2, 10000);
        QTest::qWait(50);
        QCOMPARE(spies.items.count(), applied ? 2 : 1);
        QCOMPARE(spies.total.count(), applied ? 2 : 1);
        QCOMPARE(search.items(), applied ? QVariantList() : before);
        QCOMPARE(search.total(), applied ? 0 : 1);
    }

    void onlyTheNewestSearchIsShown()
    {
        m_server.setHandler(searchPath, [](const TestHttpRequest &request) {
            const bool older = request.queryValue(QStringLiteral("keywords")) == QLatin1String("older");
            TestHttpResponse response = TestHttpResponse::json("{'data':{'total':1,'info':[{'songname':'"_json
                + request.queryValue(QStringLiteral("keywords")).toUtf8() + "'}]}}"_json);
            response.delayMs = older ? 300 : 0;
            return response;
        });
        SearchComplex search;
        SearchSpies spies(search);
        const int closedBefore = m_server.closedConnectionCount(searchPath);
        search.fetchComplexData(QStringLiteral("older"));
        QTRY_COMPARE(m_server.requests().size(), 1);
        search.fetchComplexData(QStringLiteral("newer"));
        QVERIFY(spies.finished.wait());
        // Both requests are done with on the server's side, the older one answered late or dropped by the client.
        QTRY_COMPARE(m_server.closedConnectionCount(searchPath), closedBefore + 2);
        Arrival::takeIn();
        QCOMPARE(spies.finished.count(), 1);
        QCOMPARE(search.items().value(0).toMap().value(QStringLiteral("songname")).toString(), QStringLiteral("newer"));
    }

    void hotSearchReadsTheFirstListEntry()
    {
        m_server.setResponse(hotPath,
            TestHttpResponse::json("{'errcode':0,'data':{'list':["
                                   "{'keywords':[{'keyword':'晴天'},{'keyword':'C++ & #1'},{'reason':'no keyword'}]},"
                                   "{'keywords':[{'keyword':'ignored'}]}]}}"_json));
        GetHostSearch hotSearch;
        QSignalSpy changed(&hotSearch, &GetHostSearch::hostsearchitemsChanged);
        hotSearch.fetchhostserachData(m_server.url(hotPath));
        QVERIFY(changed.wait());
        const QVariantList expected = {
            QVariantMap { { QStringLiteral("keyword"), QStringLiteral("晴天") } },
            QVariantMap { { QStringLiteral("keyword"), QStringLiteral("C++ & #1") } },
            QVariantMap { { QStringLiteral("keyword"), QString() } },
        };
        QCOMPARE(hotSearch.items(), expected);
        QCOMPARE(m_server.requests().constFirst().method, QByteArray("GET"));
    }

    void hotSearchAnswers_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("logType");
        QTest::addColumn<QString>("log");

        QTest::newRow("empty list") << TestHttpResponse::json("{'data':{'list':[]}}"_json) << true << 0 << "";
        QTest::newRow("list of texts") << TestHttpResponse::json("{'data':{'list':['a']}}"_json) << true << 0 << "";
        QTest::newRow("array answer") << TestHttpResponse::json("[]") << true << 0 << "";
        QTest::newRow("errcode") << TestHttpResponse::json("{'errcode':3}"_json) << false << int(QtWarningMsg)
                                 << "errorCode: 3";
        QTest::newRow("not JSON") << TestHttpResponse::json("{") << false << int(QtDebugMsg) << "Failed to parse JSON";
        QTest::newRow("http error") << TestHttpResponse::json("{}", 404) << false << int(QtWarningMsg)
                                    << "Network error:";
        QTest::newRow("huge") << hugeAnswer(false) << false << int(QtWarningMsg) << "Network error:";
    }

    // An answer without keywords empties the list; a failed one keeps it.
    void hotSearchAnswers()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(bool, applied);
        QFETCH(int, logType);
        QFETCH(QString, log);
        GetHostSearch hotSearch;
        QSignalSpy changed(&hotSearch, &GetHostSearch::hostsearchitemsChanged);
        m_server.setResponse(hotPath, TestHttpResponse::json(oneKeyword));
        hotSearch.fetchhostserachData(m_server.url(hotPath));
        QVERIFY(changed.wait());

        m_server.setResponse(hotPath, answer);
        expectLog(QtMsgType(logType), log);
        hotSearch.fetchhostserachData(m_server.url(hotPath));
        if (applied) {
            QVERIFY(changed.wait());
            QVERIFY(hotSearch.items().isEmpty());
        } else {
            QTRY_COMPARE(m_server.requests().size(), 2);
            QTest::qWait(300);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(hotSearch.items().size(), 1);
        }
    }

private:
    ServiceFixture m_service;
    TestHttpServer &m_server = m_service.server;
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
