#include "cachefilenames.h"
#include "cachedirectory.h"
#include "platformlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <initializer_list>

namespace CacheFiles {

namespace {

const QString audioExtension = QStringLiteral(".mp3");
const QString jsonExtension = QStringLiteral(".json");
constexpr int nameHashHexDigits = 8;

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// The embeddings, overrides and isolates that make a name read in another order than it is stored ("gnp.exe"
// shown for "exe.png").
bool reordersText(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// A key that can stand inside a file name as it is.
bool isPlainKey(const QString &key)
{
    return !key.isEmpty()
        && std::none_of(key.cbegin(), key.cend(), [](QChar c) { return isSeparator(c) || isControl(c); });
}

// Compared without case: on Windows "lyrics_CONFIG.json" is the same file as "lyrics_config.json".
bool isOwnFileName(const QString &name)
{
    for (const char *own :
        { queueCache, lyricsConfig, userDetailCache, playlistsCache, favouritesFile, playHistoryFile, lyricOffsetsFile }) {
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qsizetype utf8Bytes(QStringView text)
{
    return text.toUtf8().size();
}

// The stem cut at a character boundary so that stem, tag and extension fit, the tag being a hash of the whole name.
QString fitted(const QString &stem, const QString &extension)
{
    const QString name = stem + extension;
    if (utf8Bytes(name) <= maxNameBytes)
        return name;
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString tag = QLatin1Char('~') + QString::fromLatin1(hash.left(nameHashHexDigits));
    qsizetype budget = maxNameBytes - utf8Bytes(tag + extension);
    qsizetype end = 0;
    while (end < stem.size()) {
        const qsizetype length = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype bytes = utf8Bytes(QStringView(stem).mid(end, length));
        if (bytes > budget)
            break;
        budget -= bytes;
        end += length;
    }
    return stem.left(end) + tag + extension;
}

// An item's cache file: none when the key cannot name a file of its own.
QString itemName(const QString &prefix, const QString &key)
{
    if (!isPlainKey(key))
        return QString();
    const QString name = fitted(prefix + key, jsonExtension);
    return isOwnFileName(name) ? QString() : name;
}

} // namespace

QString path(const QString &name)
{
    return Platform::cacheDirectory() + QLatin1Char('/') + name;
}

QString audioName(const QString &title, const QString &singername)
{
    QString stem = title + QLatin1Char('-') + singername;
    std::replace_if(
        stem.begin(), stem.end(), [](QChar c) { return isSeparator(c) || isControl(c); }, QLatin1Char('_'));
    return fitted(stem, audioExtension);
}

QString savedSongName(const QString &singername, const QString &title, const QString &extension)
{
    static const QString refused = QStringLiteral(":*?\"<>|");
    QString stem = singername.isEmpty() ? title : singername + QStringLiteral(" - ") + title;
    stem.removeIf(reordersText);
    std::replace_if(
        stem.begin(), stem.end(), [](QChar c) { return isSeparator(c) || isControl(c) || refused.contains(c); },
        QLatin1Char('_'));
    while (stem.startsWith(QLatin1Char('.')) || stem.startsWith(QLatin1Char(' ')))
        stem.remove(0, 1);
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("_");
    return fitted(stem, extension);
}

QString lyricName(const QString &songhash)
{
    return itemName(QStringLiteral("lyrics_"), songhash);
}

QString playlistName(const QString &globalCollectionId)
{
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plainId.match(globalCollectionId).hasMatch())
        return QString();
    return itemName(QStringLiteral("playlist_"), globalCollectionId);
}

QString partialDownloadPath(const QString &cachePath)
{
    static std::atomic<quint64> serial { 0 };
    return cachePath + QStringLiteral(".%1.part").arg(++serial);
}

int removeLeftoverDownloads()
{
    static const QRegularExpression leftover(QStringLiteral("\\.mp3\\.[0-9]+\\.part$"));
    static QSet<QString> cleaned;
    const QString path = Platform::cacheDirectory();
    if (cleaned.contains(path))
        return 0;
    cleaned.insert(path);
    QDir directory(path);
    int removed = 0;
    const QStringList candidates
        = directory.entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : candidates) {
        if (leftover.match(name).hasMatch() && directory.remove(name))
            ++removed;
    }
    if (removed > 0)
        qCDebug(lcPlatform) << "已清理未完成的下载:" << removed;
    return removed;
}

int removeAbandonedWrites(const QString &directory, const QStringList &namePatterns)
{
    constexpr qint64 untouchedSeconds = 60;
    static const QRegularExpression temporarySuffix(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QStringList filters;
    for (const QString &pattern : namePatterns)
        filters << pattern + QStringLiteral(".??????");
    QDir folder(directory);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-untouchedSeconds);
    int removed = 0;
    const QFileInfoList candidates = folder.entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : candidates) {
        if (file.isSymLink() || !temporarySuffix.match(file.fileName()).hasMatch() || file.lastModified() > before)
            continue;
        if (folder.remove(file.fileName()))
            ++removed;
    }
    if (removed > 0)
        qCDebug(lcPlatform) << "已清理中断的保存:" << directory << removed;
    return removed;
}

} // namespace CacheFiles
