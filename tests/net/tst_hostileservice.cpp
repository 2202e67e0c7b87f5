// Every service request of the catalogue, the account, the updater, the song fetcher and the QML requester at once
// against a hostile loopback service: endless answers leave the process's memory bounded, trickling answers end at
// their deadline, a failed request closes its connection at once however slowly its reader goes, and a token refresh
// still gets through.
#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "net/httpgetrequester.h"
#include "net/requestlimits.h"
#include "net/serviceendpoints.h"
#include "queue/songfetcher.h"
#include "update/appupdater.h"
#include "backgroundhttpserver.h"
#include "jsonliteral.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int requesterDeadlineMs = 10000;

// What the process holds in memory now, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

struct Route
{
    QString path;
    int deadlineMs;
    QByteArray method = "GET";
};

// Every path the objects below ask for, with the deadline its request must keep.
const QList<Route> routes = {
    { QStringLiteral("/api/top/song"), requesterDeadlineMs },
    { QStringLiteral("/api/top/playlist"), requesterDeadlineMs },
    { QStringLiteral("/api/playlist/track/all"), requesterDeadlineMs },
    { QStringLiteral("/api/playlist/track/all"), Net::serviceAnswerLimits.deadlineMs, "POST" },
    { QStringLiteral("/api/search/suggest"), requesterDeadlineMs },
    { QStringLiteral("/api/search"), Net::serviceAnswerLimits.deadlineMs },
    { QStringLiteral("/api/search/hot"), Net::serviceAnswerLimits.deadlineMs },
    { QStringLiteral("/api/login/cellphone"), Net::serviceAnswerLimits.deadlineMs, "POST" },
    { QStringLiteral("/api/captcha/sent"), Net::serviceAnswerLimits.deadlineMs, "POST" },
    { QStringLiteral("/api/user/detail"), Net::serviceAnswerLimits.deadlineMs, "POST" },
    { QStringLiteral("/api/user/playlist"), Net::serviceAnswerLimits.deadlineMs, "POST" },
    { QStringLiteral("/api/app/checkupdate"), Net::serviceAnswerLimits.deadlineMs },
    { QStringLiteral("/api/song/url"), Net::serviceAnswerLimits.deadlineMs },
    { QStringLiteral("/api/search/lyric"), Net::serviceAnswerLimits.deadlineMs },
    { QStringLiteral("/api/lyric"), Net::serviceAnswerLimits.deadlineMs },
};

// The objects the start-up creates, each with its own network access manager, and one QML requester.
struct Subsystems
{
    Subsystems()
    {
        QSettings store(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
            QString::fromLatin1(ServiceEndpoints::settingsApplication));
        store.setValue(QStringLiteral("token"), QStringLiteral("plain-token"));
        store.setValue(QStringLiteral("userid"), QStringLiteral("812"));
        store.sync();
        userManager = std::make_unique<UserManager>();
    }

    // Every request the objects make: one per route.
    void askForEverything()
    {
        recommendation.fetchTopSongs();
        recommendation.fetchTopPlaylists();
        recommendation.fetchPlaylistTracks(QStringLiteral("collection_1"));
        suggestions.fetchData(ServiceEndpoints::serviceBaseUrl() + QStringLiteral("/search/suggest?keywords=a"));
        search.fetchComplexData(QStringLiteral("周杰伦"));
        hotSearch.fetchhostserachData(ServiceEndpoints::serviceBaseUrl() + QStringLiteral("/search/hot"));
        userManager->loginByPhone(QStringLiteral("13800000000"), QStringLiteral("1234"));
        userManager->sendCaptcha(QStringLiteral("13800000000"));
        userManager->fetchUserDetail();
        userManager->fetchUserPlaylist();
        userManager->fetchPlaylistDetail(QStringLiteral("collection_2"));
        updater.checkForUpdate();
        const SongFetcher::Completion completed = [this](const QString &) { ++songAnswers; };
        songs.fetchSongUrl(QStringLiteral("h1"), completed);
        songs.fetchLyricData(QStringLiteral("h1"), completed);
        songs.fetchLyricContent(QStringLiteral("1"), QStringLiteral("k"), completed);
    }

    Recommendation recommendation;
    HttpGetRequesterHelper suggestions;
    SearchComplex search;
    GetHostSearch hotSearch;
    std::unique_ptr<UserManager> userManager;
    AppUpdater updater;
    SongFetcher songs;
    int songAnswers = 0;
};

// The failure signals of the objects that have them.
struct Failures
{
    explicit Failures(Subsystems &subsystems)
        : subsystems(subsystems)
        , suggestion(&subsystems.suggestions, &HttpGetRequester::requestFailed)
        , searchFinished(&subsystems.search, &SearchComplex::loadFinished)
        , login(subsystems.userManager.get(), &UserManager::loginFailed)
        , captcha(subsystems.userManager.get(), &UserManager::captchaSent)
        , check(&subsystems.updater, &AppUpdater::checkFailed)
    { }
    bool allReported() const
    {
        return suggestion.count() == 1 && searchFinished.count() == 1 && login.count() == 1 && captcha.count() == 1
            && check.count() == 1 && subsystems.songAnswers == 3;
    }
    const Subsystems &subsystems;
    QSignalSpy suggestion;
    QSignalSpy searchFinished;
    QSignalSpy login;
    QSignalSpy captcha;
    QSignalSpy check;
};

// Every answer the objects report to an honest round answered "{}": one for each object that reports one, and two
// for the songs (a lyric search that finds no lyric ends without an answer).
struct Reports
{
    explicit Reports(Subsystems &subsystems)
        : subsystems(subsystems)
    {
        count(&subsystems.suggestions, &HttpGetRequester::dataReceived);
        count(&subsystems.suggestions, &HttpGetRequester::requestFailed);
        count(&subsystems.search, &SearchComplex::loadFinished);
        count(subsystems.userManager.get(), &UserManager::loginSuccess);
        count(subsystems.userManager.get(), &UserManager::loginFailed);
        count(subsystems.userManager.get(), &UserManager::captchaSent);
        count(&subsystems.updater, &AppUpdater::checkFinished);
        count(&subsystems.updater, &AppUpdater::checkFailed);
    }
    template <typename Object, typename Signal> void count(Object *object, Signal signal)
    {
        QObject::connect(object, signal, &context, [this] { ++reported; });
    }
    bool allHonestAnswersIn() const { return reported == 5 && subsystems.songAnswers == 2; }
    const Subsystems &subsystems;
    QObject context;
    int reported = 0;
};

TestHttpResponse endless()
{
    TestHttpResponse response;
    response.endless = true;
    return response;
}

TestHttpResponse trickle()
{
    TestHttpResponse response;
    response.endless = true;
    response.trickleIntervalMs = 2000;
    return response;
}

} // namespace

class TestHostileService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_environment = std::make_unique<TestEnvironment>(m_server.url(QStringLiteral("/api"))); }

    void init()
    {
        m_server.withServer([](TestHttpServer &server) {
            server.clearRoutes();
            server.clearRequests();
            server.clearClosedConnections();
        });
    }

    void everyRequestEndsWithinItsDeadline_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<bool>("endsAtTheDeadline");
        QTest::newRow("endless") << endless() << false;
        QTest::newRow("one byte every 2 s") << trickle() << true;
    }

    void everyRequestEndsWithinItsDeadline()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(bool, endsAtTheDeadline);
        Subsystems subsystems;
        warmUp(subsystems);
        answerEverythingWith(answer);
        subsystems.songAnswers = 0;
        Failures failures(subsystems);

        const qint64 before = residentBytes();
        qint64 peak = before;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&peak] { peak = qMax(peak, residentBytes()); });
        sampler.start(20);
        subsystems.askForEverything();

        QTRY_VERIFY2_WITH_TIMEOUT(
            everyRequestEnded(), qPrintable(connectionReport()), Net::serviceAnswerLimits.deadlineMs + 5000);
        QTRY_VERIFY(failures.allReported());
        sampler.stop();
        QVERIFY2(peak - before < 100 * 1024 * 1024,
            qPrintable(QStringLiteral("grew by %1 MB").arg((peak - before) / (1024 * 1024))));

        const QList<TestHttpClosedConnection> closed = closedConnections();
        for (const TestHttpClosedConnection &connection : closed) {
            const int deadline = deadlineOf(connection);
            QVERIFY2(connection.openMs <= deadline * 4 / 3,
                qPrintable(QStringLiteral("%1 open for %2 ms").arg(connection.path).arg(connection.openMs)));
            if (endsAtTheDeadline)
                QVERIFY2(connection.openMs >= deadline - 1500,
                    qPrintable(QStringLiteral("%1 ended after %2 ms").arg(connection.path).arg(connection.openMs)));
            else
                QVERIFY(connection.bodyBytesSent > Net::maxSmallAnswerBytes);
        }
        QVERIFY(!failures.captcha.at(0).at(0).toBool());
        QVERIFY(subsystems.search.items().isEmpty());
        QVERIFY(subsystems.recommendation.topSongsQml().isEmpty());
    }

    void tokenRefreshIsNotHeldUp()
    {
        Subsystems subsystems;
        warmUp(subsystems);
        answerEverythingWith(trickle());
        m_server.setResponse(QStringLiteral("/api/login/token"),
            TestHttpResponse::json("{'status':1,'data':{'token':'fresh','userid':812,'nickname':'n'}}"_json));
        subsystems.askForEverything();
        // More of the user's pages than Qt has connections to the service.
        for (int page = 2; page <= 6; ++page)
            subsystems.userManager->fetchUserPlaylist(page);
        // Every hostile request under way, the user's further pages waiting behind them.
        QTRY_VERIFY2(everyRouteAsked(), qPrintable(connectionReport()));

        QSignalSpy refreshed(subsystems.userManager.get(), &UserManager::tokenRefreshResult);
        QElapsedTimer clock;
        clock.start();
        subsystems.userManager->refreshToken();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(refreshed.at(0).at(0).toBool(), true);
        // Held up behind the hostile requests, it would wait for their deadline.
        QVERIFY2(
            clock.elapsed() < Net::serviceAnswerLimits.deadlineMs / 2, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(subsystems.userManager->token(), QStringLiteral("fresh"));
    }

    // The reader is held back while the service sends as fast as it can: the answer passes its cap, the request
    // fails, and its connection closes at once instead of filling the process until it ends.
    void aFailedRequestClosesItsConnectionAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<qint64>("cap");
        QTest::newRow("captcha") << QStringLiteral("/api/captcha/sent") << QByteArray("POST")
                                 << Net::maxSmallAnswerBytes;
        QTest::newRow("phone login") << QStringLiteral("/api/login/cellphone") << QByteArray("POST")
                                     << Net::maxSmallAnswerBytes;
        QTest::newRow("password login") << QStringLiteral("/api/login") << QByteArray("POST")
                                        << Net::maxSmallAnswerBytes;
        QTest::newRow("suggestions") << QStringLiteral("/api/search/suggest") << QByteArray("GET")
                                     << Net::maxServiceAnswerBytes;
    }

    void aFailedRequestClosesItsConnectionAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(qint64, cap);
        m_server.setResponse(path, endless());
        UserManager userManager;
        HttpGetRequesterHelper suggestions;
        QSignalSpy login(&userManager, &UserManager::loginFailed);
        QSignalSpy captcha(&userManager, &UserManager::captchaSent);
        QSignalSpy suggestion(&suggestions, &HttpGetRequester::requestFailed);

        const qint64 before = residentBytes();
        qint64 peak = before;
        // Every turn of the event loop takes a while, as on a loaded core or under a tracer.
        QTimer holdBack;
        connect(&holdBack, &QTimer::timeout, this, [&peak] {
            QThread::msleep(50);
            peak = qMax(peak, residentBytes());
        });
        holdBack.start(0);
        if (path.endsWith(QLatin1String("/captcha/sent")))
            userManager.sendCaptcha(QStringLiteral("13800000000"));
        else if (path.endsWith(QLatin1String("/cellphone")))
            userManager.loginByPhone(QStringLiteral("13800000000"), QStringLiteral("1234"));
        else if (path.endsWith(QLatin1String("/login")))
            userManager.login(QStringLiteral("alice"), QStringLiteral("pw"));
        else
            suggestions.fetchData(ServiceEndpoints::serviceBaseUrl() + QStringLiteral("/search/suggest?keywords=a"));

        QTRY_VERIFY_WITH_TIMEOUT(login.count() + captcha.count() + suggestion.count() == 1, 10000);
        // An earlier case's request may close meanwhile: only this path's connection counts.
        TestHttpClosedConnection closed;
        const auto closedFor = [&] {
            for (const TestHttpClosedConnection &connection : closedConnections()) {
                if (connection.path == path) {
                    closed = connection;
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(closedFor(),
            qPrintable(QStringLiteral("still open after the failure: ") + connectionReport()), 2000);
        holdBack.stop();
        QCOMPARE(closed.method, method);
        // What the socket buffers on both sides hold besides the cap.
        constexpr qint64 slack = 16 * 1024 * 1024;
        QVERIFY2(closed.bodyBytesSent < cap + slack,
            qPrintable(QStringLiteral("%1 MB sent").arg(closed.bodyBytesSent / (1024 * 1024))));
        QVERIFY2(peak - before < cap + slack / 2,
            qPrintable(QStringLiteral("grew by %1 MB").arg((peak - before) / (1024 * 1024))));
    }

private:
    // One honest round first, so that the network threads and plugins count in the starting figure. Its answers are
    // all reported before the round under test begins, so that none of them reaches that round's spies.
    void warmUp(Subsystems &subsystems)
    {
        answerEverythingWith(TestHttpResponse::json("{}"));
        const Reports reports(subsystems);
        subsystems.askForEverything();
        QTRY_VERIFY2_WITH_TIMEOUT(everyRequestEnded(), qPrintable(connectionReport()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(reports.allHonestAnswersIn(), 10000);
        m_server.withServer([](TestHttpServer &server) {
            server.clearRequests();
            server.clearClosedConnections();
        });
    }

    void answerEverythingWith(const TestHttpResponse &answer)
    {
        for (const Route &route : routes)
            m_server.setResponse(route.path, answer);
    }

    static int deadlineOf(const TestHttpClosedConnection &connection)
    {
        for (const Route &route : routes) {
            if (route.path == connection.path && route.method == connection.method)
                return route.deadlineMs;
        }
        return 0;
    }

    QList<TestHttpClosedConnection> closedConnections()
    {
        QList<TestHttpClosedConnection> closed;
        m_server.withServer([&closed](TestHttpServer &server) { closed = server.closedConnections(); });
        return closed;
    }

    bool everyRouteAsked()
    {
        QList<TestHttpRequest> requests;
        m_server.withServer([&requests](TestHttpServer &server) { requests = server.requests(); });
        return std::all_of(routes.cbegin(), routes.cend(), [&requests](const Route &route) {
            return std::any_of(requests.cbegin(), requests.cend(), [&route](const TestHttpRequest &request) {
                return request.path == route.path && request.method == route.method;
            });
        });
    }

    bool everyRequestEnded() { return closedConnections().size() >= routes.size() && openConnections() == 0; }

    QString connectionReport()
    {
        QStringList closed;
        for (const TestHttpClosedConnection &connection : closedConnections())
            closed << QString::fromLatin1(connection.method) + QLatin1Char(' ') + connection.path;
        return QStringLiteral("%1 open; closed: %2").arg(openConnections()).arg(closed.join(QStringLiteral(", ")));
    }

    int openConnections()
    {
        int open = 0;
        m_server.withServer([&open](TestHttpServer &server) { open = server.openConnections(); });
        return open;
    }

    BackgroundHttpServer m_server;
    std::unique_ptr<TestEnvironment> m_environment;
};

QTEST_GUILESS_MAIN(TestHostileService)
#include "tst_hostileservice.moc"
