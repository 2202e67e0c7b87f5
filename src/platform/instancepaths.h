// Where the single-instance guard keeps its lock file and its local server: in the user's own runtime directory, so
// that neither is shared with other users of the machine.
#pragma once

#include <QString>

namespace Platform {

// The lock file for this key; empty when the user has no usable runtime directory.
QString instanceLockPath(const QString &key);

// The local server name for this key: a socket beside the lock file, or a named pipe on Windows (pipes have no
// directory). Empty when there is no runtime directory to hold the socket.
QString instanceServerName(const QString &key);

} // namespace Platform
