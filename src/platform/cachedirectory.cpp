#include "cachedirectory.h"
#include "platformlog.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {

QString cacheDirectory()
{
    const QString overridden = qEnvironmentVariable("KORVEL_CACHE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Korvel音乐缓存目录");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/KorvelMusic");
#endif
}

bool ensureCacheDirectory()
{
    const QString path = cacheDirectory();
    if (QDir(path).exists() || QDir().mkpath(path))
        return true;
    qCCritical(lcPlatform) << "无法创建缓存目录:" << path;
    return false;
}

} // namespace Platform
