// Runner for the Qt Quick tests: gives the documents what the player's start-up gives them (the real play queue as
// "playlistmanager", the NetworkRequest type, the service base URL) in an isolated user environment, and a real
// local HTTP server ("testServerUrl") that also answers as the music service under "/api" with a playable song.
// Documents load from "qrc:/..." as in the player.
#include "net/httpgetrequester.h"
#include "platform/fonts.h"
#include "testaudio.h"
#include "playback/playlistmanager.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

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

        m_playlistManager = std::make_unique<PlaylistManager>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("testServerUrl"), m_server->baseUrl());
        context->setContextProperty(QStringLiteral("serviceBaseUrl"), serviceBaseUrl());
        context->setContextProperty(QStringLiteral("playlistmanager"), m_playlistManager.get());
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

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<PlaylistManager> m_playlistManager;
};

QUICK_TEST_MAIN_WITH_SETUP(korvel, QmlTestSetup)
#include "tst_qml.moc"
