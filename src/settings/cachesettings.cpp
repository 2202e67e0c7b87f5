#include "cachesettings.h"
#include "settingslog.h"

#include "platform/cachedirectory.h"
#include "player/audiocachelimit.h"

#include <QDir>
#include <QStorageInfo>

CacheSettings::CacheSettings(AudioCacheLimit &limit, QObject *parent)
    : QObject(parent)
    , m_limit(limit)
{
    refresh();
}

QString CacheSettings::directory() const
{
    return QDir::toNativeSeparators(Platform::cacheDirectory());
}

qint64 CacheSettings::limitMB() const
{
    return AudioCacheLimit::limitBytes() / AudioCacheLimit::bytesPerMB;
}

bool CacheSettings::limitFromEnvironment() const
{
    return AudioCacheLimit::limitFromEnvironment();
}

void CacheSettings::refresh()
{
    const qint64 size = AudioCacheLimit::cachedBytes();
    // The volume of the directory, or of the nearest existing parent before it is made.
    QDir existing(Platform::cacheDirectory());
    while (!existing.exists() && existing.cdUp()) { }
    const QStorageInfo volume(existing);
    const qint64 available = volume.isValid() ? qMax<qint64>(0, volume.bytesAvailable()) : 0;
    const qint64 maximum
        = qMin(AudioCacheLimit::maximumLimitMB, (size + available) / AudioCacheLimit::bytesPerMB);
    if (size == m_sizeBytes && maximum == m_maximumLimitMB)
        return;
    m_sizeBytes = size;
    m_maximumLimitMB = maximum;
    Q_EMIT sizeChanged();
}

bool CacheSettings::setLimitMB(qint64 megabytes)
{
    refresh();
    if (megabytes < 0 || megabytes > m_maximumLimitMB)
        return false;
    const qint64 before = limitMB();
    AudioCacheLimit::storeLimitMB(megabytes);
    qCDebug(lcSettings) << "audio cache limit set to" << megabytes << "MB";
    if (limitMB() != before)
        Q_EMIT limitChanged();
    const qint64 sizeBefore = m_sizeBytes;
    afterRemoval(sizeBefore, int(m_limit.enforce().size()));
    return true;
}

int CacheSettings::clearCache()
{
    refresh();
    const qint64 sizeBefore = m_sizeBytes;
    const int songs = int(m_limit.clear().size());
    afterRemoval(sizeBefore, songs);
    return songs;
}

void CacheSettings::afterRemoval(qint64 sizeBefore, int songs)
{
    refresh();
    if (songs > 0)
        Q_EMIT removed(songs, sizeBefore - m_sizeBytes);
}
