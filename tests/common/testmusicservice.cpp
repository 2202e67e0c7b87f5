#include "testmusicservice.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TestMusicService::TestMusicService()
{
    if (!m_server.listen())
        qFatal("the test music service cannot listen on loopback");
    m_environment = std::make_unique<TestEnvironment>(m_server.url(QStringLiteral("/api")));
    installRoutes();
}

void TestMusicService::reset()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.clearClosedConnections();
    m_streamServer.withServer([](TestHttpServer &server) {
        server.clearRoutes();
        server.clearRequests();
    });
    m_songUrlAnswers.clear();
    m_lyricSearchAnswers.clear();
    m_lyricContents.clear();
    m_environment->clearCache();
    installRoutes();
}

int TestMusicService::songUrlRequests(const QString &songhash) const
{
    const QList<TestHttpRequest> requests = m_server.requests();
    return int(std::count_if(requests.cbegin(), requests.cend(), [&songhash](const TestHttpRequest &request) {
        return request.path == QLatin1String("/api/song/url") && request.queryValue(QStringLiteral("hash")) == songhash;
    }));
}

void TestMusicService::installRoutes()
{
    m_server.setHandler(QStringLiteral("/api/song/url"), [this](const TestHttpRequest &request) {
        return m_songUrlAnswers.value(
            request.queryValue(QStringLiteral("hash")), TestHttpResponse::json(R"({"url":[]})"));
    });
    m_server.setHandler(QStringLiteral("/api/search/lyric"), [this](const TestHttpRequest &request) {
        return m_lyricSearchAnswers.value(
            request.queryValue(QStringLiteral("hash")), TestHttpResponse::json(R"({"candidates":[]})"));
    });
    m_server.setHandler(QStringLiteral("/api/lyric"), [this](const TestHttpRequest &request) {
        const QString id = request.queryValue(QStringLiteral("id"));
        if (!m_lyricContents.contains(id) || request.queryValue(QStringLiteral("accesskey")) != QLatin1String("key"))
            return TestHttpResponse::json(R"({"status":0})", 404);
        return TestHttpResponse::json(compact({ { QStringLiteral("decodeContent"), m_lyricContents.value(id) } }));
    });
}

void TestMusicService::addSong(const QString &songhash, const QByteArray &audio, TestHttpResponse audioResponse)
{
    audioResponse.body = audio;
    audioResponse.contentType = "audio/wav";
    m_server.setResponse(audioPath(songhash), audioResponse);
    setSongUrlAnswer(
        songhash, TestHttpResponse::json(compact({ { QStringLiteral("url"), QJsonArray { audioUrl(songhash) } } })));
}

void TestMusicService::addStreamedSong(const QString &songhash, const QByteArray &audio, TestHttpResponse response)
{
    response.body = audio;
    response.contentType = "audio/wav";
    m_streamServer.setResponse(audioPath(songhash), response);
    setSongUrlAnswer(
        songhash, TestHttpResponse::json(compact({ { QStringLiteral("url"), QJsonArray { streamUrl(songhash) } } })));
}

void TestMusicService::setSongUrlAnswer(const QString &songhash, const TestHttpResponse &answer)
{
    m_songUrlAnswers.insert(songhash, answer);
}

void TestMusicService::addLyric(const QString &songhash, const QString &krc, int searchDelayMs)
{
    const QString id = QStringLiteral("id-") + songhash;
    m_lyricContents.insert(id, krc);
    const QJsonObject candidate { { QStringLiteral("id"), id },
        { QStringLiteral("accesskey"), QStringLiteral("key") } };
    TestHttpResponse answer
        = TestHttpResponse::json(compact({ { QStringLiteral("candidates"), QJsonArray { candidate } } }));
    answer.delayMs = searchDelayMs;
    setLyricSearchAnswer(songhash, answer);
}

void TestMusicService::setLyricSearchAnswer(const QString &songhash, const TestHttpResponse &answer)
{
    m_lyricSearchAnswers.insert(songhash, answer);
}
