#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
// The steps of the start-up with the monotonic clock's milliseconds at each ("korvel.startup.debug=true" shows them),
// so that a watcher of the process can tell where the time to its first frame goes.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace App {

void markStartupStep(const char *step);

} // namespace App
