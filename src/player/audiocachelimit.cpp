/*
 * Counts the "*.mp3" files in the cache directory and deletes the oldest by modification time
 * until a limit is met. Play marks write that time and trimTo() sorts by it, so a time has to be
 * set before trimming, as downloadCompleted() does. A mark for a file that cannot take it yet
 * waits in m_pendingMarks until the download completes. enforce(), clear() and downloadCompleted()
 * all end in trimTo(), with the configured limit or with 0. The limit is read afresh each time,
 * from the environment first and then from the settings.
 */
#include "audiocachelimit.h"
#include "playbacklog.h"

#include "net/serviceendpoints.h"
#include "platform/cachedirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {

constexpr char limitKey[] = "audioCacheLimitMB";

// A limit as text: a whole number of MB, 0 up to the largest; anything else is no limit given.
qint64 parsedLimitMB(const QString &text)
{
    // Surrounding spaces are accepted: " 512 " gives 512, while "", "-5", "12.5" and "1048577"
    // (one above the largest) give -1. Zero is a real limit, so callers must test for a negative
    // result.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 && value <= AudioCacheLimit::maximumLimitMB ? value : -1;
}

QSettings userSettings()
{
    return QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

QFileInfoList cachedSongFiles(const QDir &directory)
{
    // "song.mp3.3.part" does not match the pattern, so unfinished downloads are neither counted
    // nor removed.
    return directory.entryInfoList(
        { QStringLiteral("*.mp3") }, QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive);
}

QString normalised(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// "<name>.mp3.<n>.part", where a download writes "<name>.mp3" until it is complete, stands for that cache file.
QString cacheFileNameOf(const QString &path)
{
    // "song.mp3.3.part" gives "song.mp3", and a name of another form comes back unchanged. Paths
    // in use can therefore be passed in either form.
    static const QRegularExpression partial(QStringLiteral("^(.+\\.mp3)\\.[0-9]+\\.part$"));
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = partial.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

// The cache files that downloads are still writing.
QSet<QString> namesBeingDownloaded(const QDir &directory)
{
    QSet<QString> names;
    const QStringList parts = directory.entryList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden);
    for (const QString &name : parts)
        names.insert(cacheFileNameOf(name));
    return names;
}

} // namespace

// trimTo() calls filesInUse without testing it, so it has to hold a callable function.
AudioCacheLimit::AudioCacheLimit(FilesInUse filesInUse)
    : m_filesInUse(std::move(filesInUse))
{ }

qint64 AudioCacheLimit::limitBytes()
{
    // At the largest limit the product is 1048576 × 1048576 = 2^40, far inside a qint64.
    const qint64 mb = parsedLimitMB(qEnvironmentVariable("KORVEL_CACHE_LIMIT_MB"));
    return (mb < 0 ? storedLimitMB() : mb) * bytesPerMB;
}

qint64 AudioCacheLimit::storedLimitMB()
{
    // Read as text, so a number and a string in the settings go through the same check as the
    // environment variable.
    const qint64 mb = parsedLimitMB(userSettings().value(QLatin1String(limitKey)).toString());
    return mb < 0 ? defaultLimitMB : mb;
}

void AudioCacheLimit::storeLimitMB(qint64 megabytes)
{
    // Stores the value unchecked and trims nothing: the cache shrinks at the next enforce() or
    // completed download.
    userSettings().setValue(QLatin1String(limitKey), megabytes);
}

bool AudioCacheLimit::limitFromEnvironment()
{
    // Uses the same parser as limitBytes(), so a variable with an unusable value does not count as
    // an override.
    return parsedLimitMB(qEnvironmentVariable("KORVEL_CACHE_LIMIT_MB")) >= 0;
}

qint64 AudioCacheLimit::cachedBytes()
{
    qint64 total = 0;
    const QFileInfoList cached = cachedSongFiles(QDir(Platform::cacheDirectory()));
    for (const QFileInfo &file : cached)
        total += file.size();
    return total;
}

// Strictly increasing, so that two songs started within one clock tick still keep their order.
QDateTime AudioCacheLimit::nextMark()
{
    // If the last mark was 12:00:00.500 and the clock still shows .500, or was set back, the new
    // mark is .501.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_lastMark.isValid() && now <= m_lastMark)
        now = m_lastMark.addMSecs(1);
    m_lastMark = now;
    return now;
}

void AudioCacheLimit::markPlayed(const QString &audioPath)
{
    const QDateTime time = nextMark();
    // A failed attempt keeps the time of the play itself, under the absolute path that
    // downloadCompleted() looks up.
    if (!setPlayedTime(audioPath, time))
        m_pendingMarks.insert(normalised(audioPath), time);
}

void AudioCacheLimit::playingStarted(const QString &audioPath)
{
    if (QFileInfo(audioPath).lastModified() == notPlayedYet())
        markPlayed(audioPath);
}

bool AudioCacheLimit::setPlayedTime(const QString &audioPath, const QDateTime &time) const
{
    // Opened for appending: the time can only be set on an open file, and nothing of the audio is touched.
    QFile file(audioPath);
    // The existence test comes first because opening for append would create a missing file,
    // leaving an empty "song" in the cache.
    return file.exists() && file.open(QIODevice::Append) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QDateTime AudioCacheLimit::notPlayedYet()
{
    // Before any play a cache can hold, and a time every file system keeps.
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
}

QStringList AudioCacheLimit::downloadCompleted(const QString &audioPath, Fetched fetched)
{
    if (audioPath.isEmpty())
        return {}; // a download kept in memory adds no file
    // A waiting mark wins over Fetched::Ahead, since the song was heard while it arrived. With
    // neither, the file keeps the modification time it has.
    const auto pending = m_pendingMarks.constFind(normalised(audioPath));
    if (pending != m_pendingMarks.constEnd()) {
        setPlayedTime(audioPath, pending.value());
        m_pendingMarks.erase(pending);
    } else if (fetched == Fetched::Ahead) {
        setPlayedTime(audioPath, notPlayedYet());
    }
    return enforce();
}

QStringList AudioCacheLimit::enforce()
{
    return trimTo(limitBytes());
}

QStringList AudioCacheLimit::clear()
{
    return trimTo(0);
}

QStringList AudioCacheLimit::trimTo(qint64 limit)
{
    QDir directory(Platform::cacheDirectory());
    QFileInfoList cached = cachedSongFiles(directory);
    qint64 total = 0;
    for (const QFileInfo &file : std::as_const(cached))
        total += file.size();
    // The total includes files that may not be removed, so it can stay above the limit after a
    // trim.
    if (total <= limit)
        return {};

    QSet<QString> kept = namesBeingDownloaded(directory);
    const QStringList inUse = m_filesInUse();
    for (const QString &path : inUse)
        kept.insert(cacheFileNameOf(path));
    // Songs that share notPlayedYet() have no fixed order among themselves, but all come before
    // songs with a later mark.
    std::sort(cached.begin(), cached.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });

    QStringList removed;
    // With a limit of 10 and sizes 4, 5 and 6 from oldest to newest, the total goes 15, 11, 6 and
    // the newest song stays.
    for (const QFileInfo &file : std::as_const(cached)) {
        if (total <= limit)
            break;
        // A file that cannot be deleted still counts in the total, and the next oldest is tried
        // instead.
        if (kept.contains(file.fileName()) || !directory.remove(file.fileName()))
            continue;
        // QFileInfo caches the size it read for the sum above, so it is still available after the
        // file is gone.
        total -= file.size();
        removed.append(file.fileName());
        qCDebug(lcPlayback) << "已清理音频缓存:" << file.fileName();
    }
    return removed;
}
