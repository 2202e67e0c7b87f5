// Runner for the Qt Quick tests: gives the documents what the player's start-up gives them (the real logic objects
// under their context property names, the NetworkRequest type, the service base URL) in an isolated user environment,
// and a real local HTTP server ("testServerUrl", its request log as "testServer") that also answers as the music
// service under "/api": hot search, recommendations and one playable song. Documents load from "qrc:/..." as in the
// player.
#include "account/usermanager.h"
#include "catalogue/gethostsearch.h"
#include "catalogue/recommendation.h"
#include "catalogue/searchcomplex.h"
#include "net/httpgetrequester.h"
#include "platform/fonts.h"
#include "testaudio.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "ui/pictureproviders.h"
#include "update/appupdater.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// What the documents' requests reached the server: lets a test tell a request sent from one not sent.
class TestServerLog : public QObject
{
    Q_OBJECT

public:
    explicit TestServerLog(const TestHttpServer &server) : m_server(server) {}
    Q_INVOKABLE int requestCount(const QString &path) const { return m_server.requestCount(path); }

private:
    const TestHttpServer &m_server;
};

class QmlTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The media backend the player's start-up selects; chosen when the first player is created.
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        m_server = std::make_unique<TestHttpServer>();
        if (!m_server->listen())
            qFatal("test server could not listen");
        m_environment = std::make_unique<TestEnvironment>(serviceBaseUrl());
        Platform::installFontSubstitutes();
        qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
        qRegisterMetaType<SongInfo>("SongInfo");
        qRegisterMetaType<LyricLine>("LyricLine");
        qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_server->setResponse(QStringLiteral("/search/suggest"),
                              TestHttpResponse::json(R"({"data":[{"keyword":"晴天"}]})"));
        m_server->setResponse(QStringLiteral("/missing"), TestHttpResponse::json("gone", 404));
        serveOneSongForEveryHash();
        serveCatalogue();

        m_hostSearch = std::make_unique<GetHostSearch>();
        m_complexSearch = std::make_unique<SearchComplex>();
        m_recommendation = std::make_unique<Recommendation>();
        m_playlistManager = std::make_unique<PlaylistManager>();
        m_userManager = std::make_unique<UserManager>();
        m_appUpdater = std::make_unique<AppUpdater>();
        m_serverLog = std::make_unique<TestServerLog>(*m_server);

        engine->addImportPath(QStringLiteral("qrc:/"));
        Ui::installPictureProviders(*engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("testServerUrl"), m_server->baseUrl());
        context->setContextProperty(QStringLiteral("testServer"), m_serverLog.get());
        context->setContextProperty(QStringLiteral("hostSearch"), m_hostSearch.get());
        context->setContextProperty(QStringLiteral("complexsearch"), m_complexSearch.get());
        context->setContextProperty(QStringLiteral("playlistmanager"), m_playlistManager.get());
        context->setContextProperty(QStringLiteral("recommendation"), m_recommendation.get());
        context->setContextProperty(QStringLiteral("appUpdater"), m_appUpdater.get());
        context->setContextProperty(QStringLiteral("userManager"), m_userManager.get());
        context->setContextProperty(QStringLiteral("serviceBaseUrl"), serviceBaseUrl());
    }

private:
    QString serviceBaseUrl() const { return m_server->url(QStringLiteral("/api")); }

    // Every song hash plays the same short melody, so a queued song can become the current one.
    void serveOneSongForEveryHash()
    {
        const QJsonObject answer{{QStringLiteral("url"), QJsonArray{m_server->url(QStringLiteral("/audio/song.wav"))}}};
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

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestServerLog> m_serverLog;
    std::unique_ptr<GetHostSearch> m_hostSearch;
    std::unique_ptr<SearchComplex> m_complexSearch;
    std::unique_ptr<Recommendation> m_recommendation;
    std::unique_ptr<PlaylistManager> m_playlistManager;
    std::unique_ptr<UserManager> m_userManager;
    std::unique_ptr<AppUpdater> m_appUpdater;
};

QUICK_TEST_MAIN_WITH_SETUP(korvel, QmlTestSetup)
#include "tst_qml.moc"
