#include "installerlauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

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

QString updatePlatform()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

bool updatesArePackages()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

namespace {

// Debian's name for the processor the program was built for.
QString debianArchitecture()
{
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("amd64");
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("i386");
    if (cpu == QLatin1String("arm"))
        return QStringLiteral("armhf");
    return cpu; // arm64, riscv64, ... are spelt alike
}

} // namespace

QString installerFileName(const QString &version)
{
    if (!updatesArePackages())
        return QStringLiteral("KorvelMusic_%1_setup.exe").arg(version);
    return QStringLiteral("korvelmusic_%1_%2.deb").arg(version, debianArchitecture());
}

namespace {

void openWithDefaultApplication(const QString &path, const std::function<void(PackageInstall, int)> &done)
{
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    done(opened ? PackageInstall::Opened : PackageInstall::NotOpened, 0);
}

} // namespace

void installPackage(const QString &path, QObject *context, std::function<void(PackageInstall, int)> done)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        openWithDefaultApplication(path, done);
        return;
    }
    auto *process = new QProcess(context);
    // The absolute path tells apt-get that it names a file, not a package in its lists.
    const QStringList arguments { QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
        QFileInfo(path).absoluteFilePath() };
    QObject::connect(process, &QProcess::finished, context,
        [process, done](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            // pkexec ends with 126 when the user dismissed its dialog and 127 when authorisation failed.
            if (status == QProcess::NormalExit && (exitCode == 126 || exitCode == 127))
                done(PackageInstall::Refused, exitCode);
            else
                done(status == QProcess::NormalExit && exitCode == 0 ? PackageInstall::Installed
                                                                     : PackageInstall::Failed,
                    exitCode);
        });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        openWithDefaultApplication(path, done);
    });
    process->start(pkexec, arguments);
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
