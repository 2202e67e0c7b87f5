// The files the service hands out by URL: song audio, cover and avatar pictures and the update installer. Audio and
// pictures are generated on first request and kept in bounded caches.
#pragma once

#include "httpmessage.h"

#include <QCache>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DemoCatalogue;
struct DemoSong;

// Absolute URLs of the media, under the origin the service is reached at ("http://host:port").
class MediaLinks
{
public:
    void setOrigin(const QString &origin) { m_origin = origin; }
    QString origin() const { return m_origin; }

    QString audio(const DemoSong &song) const;
    // With the "{size}" placeholder that the player fills in.
    QString cover(const QString &coverKey) const;
    QString cover(const QString &coverKey, int size) const;
    // The Windows installer, or for "linux" the Debian package "korvelmusic_<version>_<arch>.deb".
    QString installer(const QString &version, const QString &platform) const;

private:
    QString m_origin;
};

class MediaStore
{
public:
    MediaStore(const DemoCatalogue &catalogue, qint64 audioBytesPerSecond);

    // Answers a request whose path begins with "/media/".
    HttpResponse answer(const HttpRequest &request);

    QByteArray audio(const DemoSong &song);
    // Renders these songs now, off the event loop, and keeps them beside the others: a song rendered only when it is
    // asked for answers its first request late by the whole render (about a quarter of a second for six minutes).
    void renderAhead(const QList<DemoSong> &songs);
    static qint64 audioSize(const DemoSong &song);
    QByteArray cover(const QString &coverKey, int size);
    // The bytes served under an installer's file name (see MediaLinks::installer).
    static QString installerFileName(const QString &version, const QString &platform);
    static QByteArray installer(const QString &fileName);
    static QString installerMd5(const QString &fileName);

    // How many audio renders have finished, for the tests.
    int audioRenderCount() const { return m_audioRenders->loadRelaxed(); }

    static constexpr int minCoverSize = 16;
    static constexpr int maxCoverSize = 1024;

private:
    HttpResponse audioAnswer(const QString &fileName);
    HttpResponse coverAnswer(const QString &sizeText, const QString &fileName);
    static HttpResponse installerAnswer(const QString &fileName);

    // Rendered media, shared with the renders that run off the event loop.
    class RenderCache
    {
    public:
        explicit RenderCache(int maxBytes)
            : m_cache(maxBytes)
        { }
        std::optional<QByteArray> find(const QString &key);
        void insert(const QString &key, const QByteArray &bytes);
        void grow(qint64 bytes);

    private:
        QMutex m_mutex;
        QCache<QString, QByteArray> m_cache;
    };

    static QByteArray cachedRender(RenderCache &cache, const QString &key, const std::function<QByteArray()> &render);
    // What renders the media (from the cache when it is there); safe to run on any thread.
    std::function<QByteArray()> audioRender(const DemoSong &song) const;
    std::function<QByteArray()> coverRender(const QString &coverKey, int size) const;
    // Only the catalogue's own songs, playlists and users have covers: any other key would cost a render each.
    bool isCatalogueCoverKey(const QString &coverKey) const;

    const DemoCatalogue &m_catalogue;
    qint64 m_audioBytesPerSecond;
    std::shared_ptr<RenderCache> m_audio;
    std::shared_ptr<RenderCache> m_covers;
    std::shared_ptr<QAtomicInt> m_audioRenders = std::make_shared<QAtomicInt>(0);
};
