// Runner for the Qt Quick tests: gives the documents what the player's start-up gives them (the real logic objects
// under their context property names, the NetworkRequest type, the service base URL) in an isolated user environment,
// and a real local HTTP server ("testServerUrl", its request log as "testServer") that also answers as the music
// service under "/api": hot search, recommendations, search and one playable song. Beside it runs the bundled demo
// service ("demoServiceUrl"); a document turns the player to either with testServer.useService(url). Documents load
// from "qrc:/..." as in the player.
#include "../demo/demotestsupport.h"
#include "playerdocuments.h"
#include "arrival.h"
#include "testaudio.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <algorithm>
#include <memory>

// What the documents' requests reached the server, so that a test can tell a request sent from one not sent; answers
// a test stages for a fault (slow, failing, late or differing by query); and which service the player talks to.
class TestServerLog : public QObject
{
    Q_OBJECT

public:
    TestServerLog(TestHttpServer &server, std::function<void()> serveDefaults)
        : m_server(server)
        , m_serveDefaults(std::move(serveDefaults))
    { }

    void setShell(App::Shell *shell) { m_shell = shell; }

    Q_INVOKABLE int requestCount(const QString &path) const { return m_server.requestCount(path); }
    // Answers to the path that have left the server whole: a late answer counted here has reached the client.
    Q_INVOKABLE int answersSent(const QString &path) const { return m_server.answersSent(path); }
    // Requests to the path whose connection has closed, answered or dropped by the client: the server is done.
    Q_INVOKABLE int requestsDone(const QString &path) const { return m_server.closedConnectionCount(path); }
    // How long a document lets an answer already sent arrive before it checks that nothing came of it.
    Q_INVOKABLE int takeInMs() const { return Arrival::takeInMs; }
    // Answers requests to `path` with this JSON text and HTTP status after `delayMs`; with `matching` ("id=a&page=2"),
    // only those whose query holds every one of these values, so that requests to one path can be answered
    // differently. The latest rule that matches answers; a rule for the same path and query replaces an earlier one;
    // a request that no rule matches gets a 404.
    Q_INVOKABLE void answerJson(const QString &path, const QString &body, int delayMs = 0, int status = 200,
        const QString &matching = QString())
    {
        QList<Rule> &rules = m_rules[path];
        rules.removeIf([&](const Rule &rule) { return rule.matching == matching; });
        TestHttpResponse response = TestHttpResponse::json(body.toUtf8(), status);
        response.delayMs = delayMs;
        rules.append({ matching, response });
        m_server.setHandler(path, [this, path](const TestHttpRequest &request) {
            const QList<Rule> &candidates = m_rules[path];
            for (auto rule = candidates.crbegin(); rule != candidates.crend(); ++rule) {
                if (rule->matches(request))
                    return rule->response;
            }
            return TestHttpResponse::json("{}", 404);
        });
    }

    // The query of the last request to the path, decoded once: what the service read as the request's values.
    Q_INVOKABLE QString lastQueryValue(const QString &path, const QString &key) const
    {
        const QList<TestHttpRequest> requests = m_server.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->path == path)
                return it->queryValue(key);
        }
        return QString();
    }

    Q_INVOKABLE void resetAnswers()
    {
        m_rules.clear();
        m_serveDefaults();
    }

    // Points every request of the logic objects and the documents at the service under this base URL.
    Q_INVOKABLE void useService(const QString &baseUrl)
    {
        qputenv("KORVEL_SERVICE_URL", baseUrl.toUtf8());
        if (m_shell)
            m_shell->setServiceBaseUrl(baseUrl);
    }

private:
    struct Rule
    {
        QString matching;
        TestHttpResponse response;

        bool matches(const TestHttpRequest &request) const
        {
            const auto items = QUrlQuery(matching).queryItems(QUrl::FullyDecoded);
            return std::all_of(items.cbegin(), items.cend(),
                [&](const auto &item) { return request.queryValue(item.first) == item.second; });
        }
    };

    TestHttpServer &m_server;
    QHash<QString, QList<Rule>> m_rules;
    std::function<void()> m_serveDefaults;
    QPointer<App::Shell> m_shell;
};

class QmlTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_server = std::make_unique<TestHttpServer>();
        if (!m_server->listen())
            qFatal("test server could not listen");
        m_documents = std::make_unique<PlayerDocuments>(serviceBaseUrl());
        m_demoService = startDemoService();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        serveDefaults();
        m_serverLog = std::make_unique<TestServerLog>(*m_server, [this] { serveDefaults(); });
        QQmlContext *context = m_documents->publish(*engine);
        m_serverLog->setShell(m_documents->objects()->shell.get());
        context->setContextProperty(QStringLiteral("demoServiceUrl"), m_demoService->apiBaseUrl());
        context->setContextProperty(QStringLiteral("testServerUrl"), m_server->baseUrl());
        context->setContextProperty(QStringLiteral("testServer"), m_serverLog.get());
    }

private:
    QString serviceBaseUrl() const { return m_server->url(QStringLiteral("/api")); }

    void serveDefaults()
    {
        m_server->clearRoutes();
        m_server->setResponse(
            QStringLiteral("/search/suggest"), TestHttpResponse::json(R"({"data":[{"keyword":"晴天"}]})"));
        m_server->setResponse(QStringLiteral("/missing"), TestHttpResponse::json("gone", 404));
        serveOneSongForEveryHash();
        serveCatalogue();
        servePlaylistTracks();
        serveSearch();
    }

    // Two tracks for every playlist, named after it: "<id> 1" and "<id> 2".
    void servePlaylistTracks()
    {
        m_server->setHandler(QStringLiteral("/api/playlist/track/all"), [](const TestHttpRequest &request) {
            const QString id = request.queryValue(QStringLiteral("id"));
            QJsonArray songs;
            for (const QString &n : { QStringLiteral("1"), QStringLiteral("2") })
                songs.append(
                    QJsonObject { { QStringLiteral("name"), QStringLiteral("歌手 - ") + id + QLatin1Char(' ') + n },
                        { QStringLiteral("hash"), id + QLatin1Char('-') + n }, { QStringLiteral("timelen"), 200000 } });
            const QJsonObject answer { { QStringLiteral("data"), QJsonObject { { QStringLiteral("songs"), songs } } } };
            return TestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
    }

    // Every song hash plays the same short melody, so a queued song can become the current one.
    void serveOneSongForEveryHash()
    {
        const QJsonObject answer { { QStringLiteral("url"),
            QJsonArray { m_server->url(QStringLiteral("/audio/song.wav")) } } };
        m_server->setResponse(QStringLiteral("/api/song/url"),
            TestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        TestHttpResponse audio;
        audio.contentType = "audio/wav";
        audio.body = TestAudio::melodyWav(4000);
        m_server->setResponse(QStringLiteral("/audio/song.wav"), audio);
    }

    // The first answers the main window asks for at start.
    void serveCatalogue()
    {
        m_server->setResponse(QStringLiteral("/api/search/hot"),
            TestHttpResponse::json("{\"data\":{\"list\":[{\"keywords\":[{\"keyword\":\"晴天\"}]}]}}"));
        m_server->setResponse(QStringLiteral("/api/top/song"),
            TestHttpResponse::json("{\"data\":[{\"songname\":\"晴天\",\"hash\":\"h1\",\"album_name\":\"叶惠美\","
                                   "\"timelength_128\":269000,\"authors\":[{\"author_name\":\"周杰伦\"}]}]}"));
        m_server->setResponse(QStringLiteral("/api/top/playlist"),
            TestHttpResponse::json("{\"data\":{\"special_list\":[{\"specialname\":\"华语\","
                                   "\"global_collection_id\":\"c1\"}]}}"));
    }

    // Suggestions that repeat the keyword (so hints carry whatever was typed) and two results per search.
    void serveSearch()
    {
        m_server->setHandler(QStringLiteral("/api/search/suggest"), [](const TestHttpRequest &request) {
            const QString keyword = request.queryValue(QStringLiteral("keywords"));
            QJsonArray records;
            for (const QString &hint : { keyword + QStringLiteral(" 晴天"), QStringLiteral("晴天 ") + keyword })
                records.append(QJsonObject { { QStringLiteral("HintInfo"), hint }, { QStringLiteral("Hot"), 1 } });
            const QJsonObject answer { { QStringLiteral("status"), 1 },
                { QStringLiteral("data"), QJsonArray { QJsonObject { { QStringLiteral("RecordDatas"), records } } } } };
            return TestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
        m_server->setHandler(QStringLiteral("/api/search"), [](const TestHttpRequest &request) {
            const QString keyword = request.queryValue(QStringLiteral("keywords"));
            QJsonArray songs;
            for (const QString &n : { QStringLiteral("1"), QStringLiteral("2") })
                songs.append(QJsonObject { { QStringLiteral("songname"), keyword + QStringLiteral(" 之歌") + n },
                    { QStringLiteral("singername"), QStringLiteral("歌手") },
                    { QStringLiteral("hash"), QStringLiteral("search-") + keyword + QLatin1Char('-') + n },
                    { QStringLiteral("album_name"), QStringLiteral("专辑") }, { QStringLiteral("duration"), 200 } });
            const QJsonObject answer { { QStringLiteral("data"),
                QJsonObject { { QStringLiteral("total"), 2 }, { QStringLiteral("info"), songs } } } };
            return TestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        });
    }

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<PlayerDocuments> m_documents;
    std::unique_ptr<DemoService> m_demoService;
    std::unique_ptr<TestServerLog> m_serverLog;
};

KORVEL_QUICK_TEST_MAIN(korvel, QmlTestSetup)
#include "tst_qml.moc"
