#include "installerlauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace Platform {

namespace {

#ifndef Q_OS_WIN
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// An existing entry is used only when it is a real directory of this user; it is then closed to everyone else.
QString makePrivate(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QStringLiteral("%1 is not a directory").arg(path);
    if (info.ownerId() != uint(getuid()))
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (!QFile::setPermissions(path, ownerOnly))
        return QStringLiteral("%1 cannot be made private").arg(path);
    return QString();
}
#endif

} // namespace

QString installerDirectory(QString *error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(error);
    return QDir::tempPath();
#else
    const QString parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString path = parent + QStringLiteral("/KorvelMusic-update");
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()
        && !(QDir().mkpath(parent) && QDir().mkdir(path, ownerOnly))) {
        *error = QStringLiteral("%1 cannot be created").arg(path);
        return QString();
    }
    *error = makePrivate(path);
    return error->isEmpty() ? path : QString();
#endif
}

bool startInstaller(const QString &path, const QStringList &arguments)
{
#ifndef Q_OS_WIN
    if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser))
        return false;
#endif
    return QProcess::startDetached(path, arguments, QDir::currentPath());
}

} // namespace Platform
