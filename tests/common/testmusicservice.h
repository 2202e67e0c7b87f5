// The music service as the playback tests meet it: a real loopback HTTP server answering the song-URL, lyric search
// and lyric content requests and serving each song's audio, with a cache directory of its own.
#pragma once

#include "backgroundhttpserver.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>

#include <memory>

class TestMusicService
{
public:
    TestMusicService();

    TestHttpServer &server() { return m_server; }
    const TestEnvironment &environment() const { return *m_environment; }

    // Routes the song-URL request for the hash to "/audio/<hash>", which answers with the audio as configured.
    void addSong(const QString &songhash, const QByteArray &audio, TestHttpResponse audioResponse = {});
    // A song whose play URL the media player opens itself: served from a thread of its own, since the player blocks
    // the test's thread while it opens an http source. The answer's body and type are the audio's.
    void addStreamedSong(const QString &songhash, const QByteArray &audio, TestHttpResponse response = {});
    QString streamUrl(const QString &songhash) const { return m_streamServer.url(audioPath(songhash)); }
    int streamRequests(const QString &songhash) { return m_streamServer.requestCount(audioPath(songhash)); }
    void setSongUrlAnswer(const QString &songhash, const TestHttpResponse &answer);
    // A lyric search hit for the hash whose content request answers with this KRC text.
    void addLyric(const QString &songhash, const QString &krc, int searchDelayMs = 0);
    void setLyricSearchAnswer(const QString &songhash, const TestHttpResponse &answer);

    QString audioPath(const QString &songhash) const { return QStringLiteral("/audio/") + songhash; }
    QString audioUrl(const QString &songhash) const { return m_server.url(audioPath(songhash)); }
    int audioRequests(const QString &songhash) const { return m_server.requestCount(audioPath(songhash)); }
    int songUrlRequests() const { return m_server.requestCount(QStringLiteral("/api/song/url")); }
    int songUrlRequests(const QString &songhash) const;
    int lyricSearchRequests() const { return m_server.requestCount(QStringLiteral("/api/search/lyric")); }
    int lyricContentRequests() const { return m_server.requestCount(QStringLiteral("/api/lyric")); }

    // Forgets routes, requests and cached files between cases.
    void reset();

private:
    void installRoutes();

    TestHttpServer m_server;
    BackgroundHttpServer m_streamServer;
    std::unique_ptr<TestEnvironment> m_environment;
    QHash<QString, TestHttpResponse> m_songUrlAnswers;
    QHash<QString, TestHttpResponse> m_lyricSearchAnswers;
    QHash<QString, QString> m_lyricContents;
};
