// Where a downloaded installer is kept, and starting it, once verified, so that it outlives the program.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace Platform {

// What the update check tells the service this system is: "windows", or "linux" elsewhere.
QString updatePlatform();

// The file name a downloaded release gets here: the Windows installer, or the Debian package
// "korvelmusic_<version>_<arch>.deb".
QString installerFileName(const QString &version);

// Whether a release is a package for the system's installer (not a Windows installer to start).
bool updatesArePackages();

enum class PackageInstall {
    Installed, // the system's package tool installed it
    Refused, // the user refused, or could not give, the system's authorisation
    Failed, // the package tool ran and failed
    Opened, // handed to the desktop's default application for it, which takes over
    NotOpened, // nothing could take it
};

// Hands the verified package at `path` to the system's installer: `pkexec apt-get install -y <path>` where pkexec is
// on PATH, else the desktop's default application for the file. Calls `done` once, on `context`'s thread, with the
// outcome and the package tool's exit code.
void installPackage(const QString &path, QObject *context, std::function<void(PackageInstall, int)> done);

// A directory only this user can enter, for the installer between its download and its start: the user's own
// temporary directory on Windows; elsewhere "KorvelMusic-update" in the user's cache directory, mode 0700, never a
// name in a shared temporary directory that someone else could have prepared. Created when missing. Empty, with
// the reason in `error`, when it cannot be made private.
QString installerDirectory(QString *error);

// Starts the installer at `path` as a detached process in the current working directory. Where files need an
// execute permission to run, the owner's is added first. False when it could not be started.
bool startInstaller(const QString &path, const QStringList &arguments);

} // namespace Platform
