/*
 * Reads and writes the cache files, and after a session has ended hands out only those written
 * since.
 */
#include "accountcache.h"

#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"

#include <QFile>
#include <QJsonObject>
#include <QSaveFile>

QVariantMap AccountCache::load(const QString &name) const
{
    if (name.isEmpty())
        return {};
    if (m_sessionEndedThisRun && !m_writtenSinceSessionEnded.contains(name))
        return {};
    return read(name).object().toVariantMap();
}

void AccountCache::forgetEndedSession()
{
    m_sessionEndedThisRun = true;
    // Names written during the ended session must go too, or their files would still load.
    m_writtenSinceSessionEnded.clear();
}

QJsonDocument AccountCache::read(const QString &name)
{
    QFile file(CacheFiles::path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll());
}

void AccountCache::write(const QString &name, const QJsonDocument &document)
{
    if (!Platform::ensureCacheDirectory())
        return;
    QSaveFile file(CacheFiles::path(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(document.toJson(QJsonDocument::Compact));
    // Only a committed write makes the name loadable again; after a failed one the file may still
    // hold the former user's answer.
    if (file.commit())
        m_writtenSinceSessionEnded.insert(name);
}
