// Where a downloaded installer is kept, and starting it, once verified, so that it outlives the program.
#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// A directory only this user can enter, for the installer between its download and its start: the user's own
// temporary directory on Windows; elsewhere "KorvelMusic-update" in the user's cache directory, mode 0700, never a
// name in a shared temporary directory that someone else could have prepared. Created when missing. Empty, with
// the reason in `error`, when it cannot be made private.
QString installerDirectory(QString *error);

// Starts the installer at `path` as a detached process in the current working directory. Where files need an
// execute permission to run, the owner's is added first. False when it could not be started.
bool startInstaller(const QString &path, const QStringList &arguments);

} // namespace Platform
