#include "instancepaths.h"

#include <QStandardPaths>

namespace Platform {

namespace {

QString runtimeEntry(const QString &name)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return directory.isEmpty() ? QString() : directory + QLatin1Char('/') + name;
}

} // namespace

QString instanceLockPath(const QString &key)
{
    return runtimeEntry(key + QStringLiteral(".lock"));
}

QString instanceServerName(const QString &key)
{
#ifdef Q_OS_WIN
    return key;
#else
    return runtimeEntry(key);
#endif
}

} // namespace Platform
