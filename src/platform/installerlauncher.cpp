#include "installerlauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace Platform {

bool startInstaller(const QString &path, const QStringList &arguments)
{
#ifndef Q_OS_WIN
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser))
        return false;
#endif
    return QProcess::startDetached(path, arguments, QDir::currentPath());
}

} // namespace Platform
