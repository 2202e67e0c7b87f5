#include "mediastore.h"

#include "audiosynth.h"
#include "coverart.h"
#include "democatalogue.h"
#include "demorandom.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

constexpr int audioCacheBytes = 24 * 1024 * 1024;
constexpr int coverCacheBytes = 16 * 1024 * 1024;
constexpr int installerBytes = 300 * 1024;

const QRegularExpression &coverKeyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,80}$"));
    return pattern;
}

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,5}(\\.\\d{1,5}){0,3}$"));
    return pattern;
}

// "name.ext" with the expected extension, or an empty text.
QString stem(const QString &fileName, const QString &extension)
{
    return fileName.endsWith(extension) ? fileName.chopped(extension.size()) : QString();
}

HttpResponse notFound()
{
    return HttpResponse::text(404, "no such media");
}

} // namespace

QString MediaLinks::audio(const DemoSong &song) const
{
    return m_origin + QStringLiteral("/media/audio/") + song.hash + QStringLiteral(".wav");
}

QString MediaLinks::cover(const QString &coverKey) const
{
    return m_origin + QStringLiteral("/media/cover/{size}/") + coverKey + QStringLiteral(".png");
}

QString MediaLinks::cover(const QString &coverKey, int size) const
{
    return cover(coverKey).replace(QStringLiteral("{size}"), QString::number(size));
}

QString MediaLinks::installer(const QString &version) const
{
    return m_origin + QStringLiteral("/media/installer/KorvelMusic_") + version + QStringLiteral("_setup.exe");
}

MediaStore::MediaStore(const DemoCatalogue &catalogue, qint64 audioBytesPerSecond)
    : m_catalogue(catalogue)
    , m_audioBytesPerSecond(audioBytesPerSecond)
    , m_audio(audioCacheBytes)
    , m_covers(coverCacheBytes)
{ }

HttpResponse MediaStore::answer(const HttpRequest &request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text(405, "media is read with GET");
    const QStringList parts = request.path().split(QLatin1Char('/'));
    // "", "media", kind, ...
    if (parts.size() == 4 && parts[2] == QLatin1String("audio"))
        return audioAnswer(parts[3]);
    if (parts.size() == 5 && parts[2] == QLatin1String("cover"))
        return coverAnswer(parts[3], parts[4]);
    if (parts.size() == 4 && parts[2] == QLatin1String("installer"))
        return installerAnswer(parts[3]);
    return notFound();
}

QByteArray MediaStore::audio(const DemoSong &song)
{
    if (const QByteArray *cached = m_audio.object(song.hash))
        return *cached;
    const QByteArray wav = renderWav(song.score);
    m_audio.insert(song.hash, new QByteArray(wav), int(wav.size()));
    return wav;
}

qint64 MediaStore::audioSize(const DemoSong &song)
{
    return wavSizeForLength(song.lengthMs());
}

QByteArray MediaStore::cover(const QString &coverKey, int size)
{
    const QString cacheKey = coverKey + QLatin1Char('@') + QString::number(size);
    if (const QByteArray *cached = m_covers.object(cacheKey))
        return *cached;
    const QByteArray png = renderCoverPng(DemoCatalogue::coverStyle(coverKey), size);
    m_covers.insert(cacheKey, new QByteArray(png), int(png.size()));
    return png;
}

QByteArray MediaStore::installer(const QString &version)
{
    // Not a program: a file of the announced size whose checksum the player can verify.
    DemoRandom random(stableHash(version));
    QByteArray bytes = "Korvel demo installer " + version.toLatin1() + '\n';
    while (bytes.size() < installerBytes)
        bytes.append(char(random.next() & 0xFF));
    return bytes;
}

QString MediaStore::installerMd5(const QString &version)
{
    return QString::fromLatin1(QCryptographicHash::hash(installer(version), QCryptographicHash::Md5).toHex());
}

HttpResponse MediaStore::audioAnswer(const QString &fileName)
{
    const DemoSong *song = m_catalogue.songByHash(stem(fileName, QStringLiteral(".wav")));
    if (!song)
        return notFound();
    HttpResponse response;
    response.contentType = "audio/wav";
    response.body = audio(*song);
    response.bytesPerSecond = m_audioBytesPerSecond;
    response.rangesAccepted = true;
    return response;
}

HttpResponse MediaStore::coverAnswer(const QString &sizeText, const QString &fileName)
{
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    const QString key = stem(fileName, QStringLiteral(".png"));
    if (!isNumber || size < minCoverSize || size > maxCoverSize || !coverKeyPattern().match(key).hasMatch())
        return notFound();
    HttpResponse response;
    response.contentType = "image/png";
    response.body = cover(key, size);
    response.headers.emplaceBack("Cache-Control", "max-age=86400");
    return response;
}

HttpResponse MediaStore::installerAnswer(const QString &fileName)
{
    static const QString prefix = QStringLiteral("KorvelMusic_");
    const QString version = stem(fileName, QStringLiteral("_setup.exe"));
    if (!version.startsWith(prefix) || !versionPattern().match(version.mid(prefix.size())).hasMatch())
        return notFound();
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body = installer(version.mid(prefix.size()));
    return response;
}
