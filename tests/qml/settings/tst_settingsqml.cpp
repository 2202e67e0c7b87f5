// Runner for the settings page's Qt Quick tests: the player's real logic objects as the start-up makes them, in an
// isolated user environment whose settings (not the environment) name the service, a loopback HTTP server that
// answers as the music service and as the room server's list, and helpers ("settingsTest") that put files into the
// cache directory, damage what is stored and restart the logic objects.
#include "../playerdocuments.h"
#include "testaudio.h"
#include "testhttpserver.h"

#include "net/serviceendpoints.h"
#include "player/playbackengine.h"
#include "platform/cachedirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QtQuickTest>

#include <memory>

namespace {

QSettings userSettings()
{
    return QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

} // namespace

class SettingsTestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serverUrl READ serverUrl CONSTANT)
    Q_PROPERTY(QString otherServerUrl READ otherServerUrl CONSTANT)

public:
    SettingsTestHelper(TestHttpServer &server, TestHttpServer &other, PlayerDocuments &documents)
        : m_server(server)
        , m_other(other)
        , m_documents(documents)
    { }

    void setEngine(QQmlEngine *engine) { m_engine = engine; }

    QString serverUrl() const { return m_server.baseUrl(); }
    QString otherServerUrl() const { return m_other.baseUrl(); }

    // A file of that many bytes directly in the cache directory, last modified that many days ago.
    Q_INVOKABLE bool writeCacheFile(const QString &name, int bytes, int daysAgo)
    {
        QFile file(Platform::cacheDirectory() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes)
            return false;
        return file.setFileTime(
            QDateTime::currentDateTimeUtc().addDays(-daysAgo), QFileDevice::FileModificationTime);
    }
    Q_INVOKABLE bool cacheFileExists(const QString &name) const
    {
        return QFileInfo::exists(Platform::cacheDirectory() + QLatin1Char('/') + name);
    }
    Q_INVOKABLE QStringList cachedSongs() const
    {
        return QDir(Platform::cacheDirectory())
            .entryList({ QStringLiteral("*.mp3") }, QDir::Files | QDir::CaseSensitive, QDir::Name);
    }
    Q_INVOKABLE QString readCacheFile(const QString &name) const
    {
        QFile file(Platform::cacheDirectory() + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Q_INVOKABLE bool writeCacheText(const QString &name, const QString &text)
    {
        QFile file(Platform::cacheDirectory() + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    }
    Q_INVOKABLE void clearCache()
    {
        QDir(Platform::cacheDirectory()).removeRecursively();
        QDir().mkpath(Platform::cacheDirectory());
    }

    // The settings store as a user's file would hold it.
    Q_INVOKABLE void storeSetting(const QString &key, const QVariant &value) { userSettings().setValue(key, value); }
    Q_INVOKABLE QVariant storedSetting(const QString &key) const { return userSettings().value(key); }
    Q_INVOKABLE void forgetSetting(const QString &key) { userSettings().remove(key); }

    Q_INVOKABLE int requestCount(const QString &path) const { return m_server.requestCount(path); }
    Q_INVOKABLE int otherRequestCount(const QString &path) const { return m_other.requestCount(path); }

    // What the player's engine was given: its filter chain, whether it keeps the next song ready, the output it
    // follows, and the gain of the song playing without ReplayGain tags.
    Q_INVOKABLE QString engineFilters() const
    {
        return QString::fromLatin1(m_documents.objects()->playlistManager->engine()->audioFilters());
    }
    Q_INVOKABLE bool engineGapless() const { return m_documents.objects()->playlistManager->engine()->gapless(); }
    Q_INVOKABLE QString engineOutput() const { return m_documents.objects()->playlistManager->engine()->output(); }

    // Ends the logic objects as the player's exit does and starts new ones, as the next run would; a lyrics
    // settings text given is what the file holds between the two.
    Q_INVOKABLE void restart(const QString &lyricsConfigText = QString())
    {
        if (!m_engine)
            return;
        m_documents.releaseObjects();
        if (!lyricsConfigText.isEmpty())
            writeCacheText(QStringLiteral("lyrics_config.json"), lyricsConfigText);
        m_documents.startObjects(*m_engine);
    }

private:
    TestHttpServer &m_server;
    TestHttpServer &m_other;
    PlayerDocuments &m_documents;
    QPointer<QQmlEngine> m_engine;
};

class SettingsQmlSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_other = std::make_unique<TestHttpServer>();
        if (!m_server->listen() || !m_other->listen())
            qFatal("test servers could not listen");
        m_documents = std::make_unique<PlayerDocuments>(m_server->url(QStringLiteral("/api")));
        // The settings name the servers here, so that the page's changes are the ones that count.
        qunsetenv("KORVEL_SERVICE_URL");
        qunsetenv("KORVEL_ROOM_SERVER");
        qunsetenv("KORVEL_CACHE_LIMIT_MB");
        for (TestHttpServer *server : { m_server.get(), m_other.get() })
            serve(*server);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QSettings settings = userSettings();
        settings.setValue(QStringLiteral("serviceBaseUrl"), m_server->url(QStringLiteral("/api")));
        settings.setValue(QStringLiteral("roomServerHost"), QStringLiteral("ws://127.0.0.1:%1").arg(m_server->port()));
        m_helper = std::make_unique<SettingsTestHelper>(*m_server, *m_other, *m_documents);
        QQmlContext *context = m_documents->publish(*engine);
        m_helper->setEngine(engine);
        context->setContextProperty(QStringLiteral("settingsTest"), m_helper.get());
    }

private:
    void serve(TestHttpServer &server)
    {
        server.setResponse(QStringLiteral("/api/search/hot"),
            TestHttpResponse::json("{\"data\":{\"list\":[{\"keywords\":[{\"keyword\":\"晴天\"}]}]}}"));
        server.setResponse(QStringLiteral("/api/top/song"), TestHttpResponse::json("{\"data\":[]}"));
        server.setResponse(QStringLiteral("/api/top/playlist"), TestHttpResponse::json("{\"data\":{}}"));
        server.setResponse(QStringLiteral("/rooms"), TestHttpResponse::json("{\"rooms\":[]}"));
        // A web page where the service should be: reachable, but not the service.
        TestHttpResponse page;
        page.contentType = "text/html";
        page.body = "<html><body>hello</body></html>";
        server.setResponse(QStringLiteral("/web/search/hot"), page);
        // Every song hash plays the same melody, long enough to be playing while the cache is cleared.
        const QJsonObject answer { { QStringLiteral("url"),
            QJsonArray { server.url(QStringLiteral("/audio/song.wav")) } } };
        server.setResponse(QStringLiteral("/api/song/url"),
            TestHttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        TestHttpResponse audio;
        audio.contentType = "audio/wav";
        audio.body = TestAudio::melodyWav(20000);
        server.setResponse(QStringLiteral("/audio/song.wav"), audio);
    }

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestHttpServer> m_other;
    std::unique_ptr<PlayerDocuments> m_documents;
    std::unique_ptr<SettingsTestHelper> m_helper;
};

KORVEL_QUICK_TEST_MAIN(korvelsettings, SettingsQmlSetup)
#include "tst_settingsqml.moc"
