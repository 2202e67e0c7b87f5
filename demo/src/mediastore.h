// The files the service hands out by URL: song audio, cover and avatar pictures and the update installer. Audio and
// pictures are generated on first request and kept in bounded caches.
#pragma once

#include "httpmessage.h"

#include <QCache>
#include <QString>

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
    QString installer(const QString &version) const;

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
    static qint64 audioSize(const DemoSong &song);
    QByteArray cover(const QString &coverKey, int size);
    static QByteArray installer(const QString &version);
    static QString installerMd5(const QString &version);

    static constexpr int minCoverSize = 16;
    static constexpr int maxCoverSize = 1024;

private:
    HttpResponse audioAnswer(const QString &fileName);
    HttpResponse coverAnswer(const QString &sizeText, const QString &fileName);
    static HttpResponse installerAnswer(const QString &fileName);

    const DemoCatalogue &m_catalogue;
    qint64 m_audioBytesPerSecond;
    QCache<QString, QByteArray> m_audio;
    QCache<QString, QByteArray> m_covers;
};
