#include "mediastore.h"

#include "audiosynth.h"
#include "coverart.h"
#include "democatalogue.h"
#include "demorandom.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QRegularExpression>
#include <QThreadPool>

#include <limits>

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
// Debian's name for the processor the service was built for (x86_64 is "amd64"; arm64 and others are spelt alike).
QString debianArchitecture()
{
    const QString cpu = QSysInfo::buildCpuArchitecture();
    return cpu == QLatin1String("x86_64") ? QStringLiteral("amd64") : cpu;
}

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

QString MediaLinks::installer(const QString &version, const QString &platform) const
{
    return m_origin + QStringLiteral("/media/installer/") + MediaStore::installerFileName(version, platform);
}

MediaStore::MediaStore(const DemoCatalogue &catalogue, qint64 audioBytesPerSecond)
    : m_catalogue(catalogue)
    , m_audioBytesPerSecond(audioBytesPerSecond)
    , m_audio(std::make_shared<RenderCache>(audioCacheBytes))
    , m_covers(std::make_shared<RenderCache>(coverCacheBytes))
{ }

std::optional<QByteArray> MediaStore::RenderCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (const QByteArray *cached = m_cache.object(key))
        return *cached;
    return std::nullopt;
}

void MediaStore::RenderCache::insert(const QString &key, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_cache.insert(key, new QByteArray(bytes), int(qMin<qsizetype>(bytes.size(), std::numeric_limits<int>::max())));
}

void MediaStore::RenderCache::grow(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_cache.setMaxCost(int(qMin<qint64>(m_cache.maxCost() + bytes, std::numeric_limits<int>::max())));
}

QByteArray MediaStore::cachedRender(RenderCache &cache, const QString &key, const std::function<QByteArray()> &render)
{
    if (std::optional<QByteArray> cached = cache.find(key))
        return *cached;
    const QByteArray bytes = render();
    cache.insert(key, bytes);
    return bytes;
}

std::function<QByteArray()> MediaStore::audioRender(const DemoSong &song) const
{
    std::shared_ptr<RenderCache> cache = m_audio;
    std::shared_ptr<QAtomicInt> renders = m_audioRenders;
    return [cache, renders, hash = song.hash, score = song.score] {
        return cachedRender(*cache, hash, [&] {
            const QByteArray wav = renderWav(score);
            renders->ref();
            return wav;
        });
    };
}

void MediaStore::renderAhead(const QList<DemoSong> &songs)
{
    for (const DemoSong &song : songs) {
        m_audio->grow(audioSize(song));
        QThreadPool::globalInstance()->start(audioRender(song));
    }
}

std::function<QByteArray()> MediaStore::coverRender(const QString &coverKey, int size) const
{
    std::shared_ptr<RenderCache> cache = m_covers;
    return [cache, coverKey, size] {
        return cachedRender(*cache, coverKey + QLatin1Char('@') + QString::number(size),
            [&] { return renderCoverPng(DemoCatalogue::coverStyle(coverKey), size); });
    };
}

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
    return audioRender(song)();
}

qint64 MediaStore::audioSize(const DemoSong &song)
{
    return wavSizeForLength(song.lengthMs());
}

QByteArray MediaStore::cover(const QString &coverKey, int size)
{
    return coverRender(coverKey, size)();
}

QString MediaStore::installerFileName(const QString &version, const QString &platform)
{
    if (platform == QLatin1String("linux"))
        return QStringLiteral("korvelmusic_%1_%2.deb").arg(version, debianArchitecture());
    return QStringLiteral("KorvelMusic_%1_setup.exe").arg(version);
}

QByteArray MediaStore::installer(const QString &fileName)
{
    // Not a program: a file of the announced size whose checksum the player can verify.
    DemoRandom random(stableHash(fileName));
    QByteArray bytes = "Korvel demo installer " + fileName.toLatin1() + '\n';
    while (bytes.size() < installerBytes)
        bytes.append(char(random.next() & 0xFF));
    return bytes;
}

QString MediaStore::installerMd5(const QString &fileName)
{
    return QString::fromLatin1(QCryptographicHash::hash(installer(fileName), QCryptographicHash::Md5).toHex());
}

HttpResponse MediaStore::audioAnswer(const QString &fileName)
{
    const DemoSong *song = m_catalogue.songByHash(stem(fileName, QStringLiteral(".wav")));
    if (!song)
        return notFound();
    HttpResponse response;
    response.contentType = "audio/wav";
    response.bytesPerSecond = m_audioBytesPerSecond;
    response.rangesAccepted = true;
    if (std::optional<QByteArray> cached = m_audio->find(song->hash)) {
        response.body = *cached;
        return response;
    }
    response.bodyLength = audioSize(*song);
    response.renderBody = audioRender(*song);
    return response;
}

HttpResponse MediaStore::coverAnswer(const QString &sizeText, const QString &fileName)
{
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    const QString key = stem(fileName, QStringLiteral(".png"));
    if (!isNumber || size < minCoverSize || size > maxCoverSize || !coverKeyPattern().match(key).hasMatch()
        || !isCatalogueCoverKey(key))
        return notFound();
    HttpResponse response;
    response.contentType = "image/png";
    response.headers.emplaceBack("Cache-Control", "max-age=86400");
    const QString cacheKey = key + QLatin1Char('@') + QString::number(size);
    if (std::optional<QByteArray> cached = m_covers->find(cacheKey)) {
        response.body = *cached;
        return response;
    }
    response.renderBody = coverRender(key, size);
    return response;
}

bool MediaStore::isCatalogueCoverKey(const QString &coverKey) const
{
    static const QRegularExpression numbered(QStringLiteral("^(song|avatar)-(\\d{1,10})$"));
    const QRegularExpressionMatch match = numbered.match(coverKey);
    if (match.hasMatch()) {
        const qint64 number = match.captured(2).toLongLong();
        return match.captured(1) == QLatin1String("avatar") ? number > 0 : number < m_catalogue.songs().size();
    }
    const QString playlistPrefix = QStringLiteral("playlist-");
    return coverKey.startsWith(playlistPrefix) && m_catalogue.playlist(coverKey.mid(playlistPrefix.size()));
}

HttpResponse MediaStore::installerAnswer(const QString &fileName)
{
    // Only the names the check hands out: KorvelMusic_<version>_setup.exe and korvelmusic_<version>_<arch>.deb.
    static const QString windowsPrefix = QStringLiteral("KorvelMusic_");
    static const QString debianPrefix = QStringLiteral("korvelmusic_");
    const QString windowsStem = stem(fileName, QStringLiteral("_setup.exe"));
    const QString debianSuffix = QLatin1Char('_') + debianArchitecture() + QStringLiteral(".deb");
    const QString debianStem = fileName.endsWith(debianSuffix) ? fileName.chopped(debianSuffix.size()) : QString();
    const bool windows = windowsStem.startsWith(windowsPrefix)
        && versionPattern().match(windowsStem.mid(windowsPrefix.size())).hasMatch();
    const bool debian
        = debianStem.startsWith(debianPrefix) && versionPattern().match(debianStem.mid(debianPrefix.size())).hasMatch();
    if (!windows && !debian)
        return notFound();
    HttpResponse response;
    response.contentType = debian ? "application/vnd.debian.binary-package" : "application/octet-stream";
    response.body = installer(fileName);
    return response;
}
