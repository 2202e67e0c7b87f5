// Starting a downloaded, already verified installer so that it outlives the program.
#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Starts the installer at `path` as a detached process in the current working directory. Where files need an
// execute permission to run, the owner's is added first. False when it could not be started.
bool startInstaller(const QString &path, const QStringList &arguments);

} // namespace Platform
