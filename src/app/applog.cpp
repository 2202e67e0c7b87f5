#include "applog.h"

#include <chrono>

Q_LOGGING_CATEGORY(lcApp, "korvel.app")
Q_LOGGING_CATEGORY(lcStartup, "korvel.startup", QtInfoMsg)

namespace App {

void markStartupStep(const char *step)
{
    if (!lcStartup().isDebugEnabled())
        return;
    // The steady clock is the system's monotonic one (CLOCK_MONOTONIC on Linux), which other processes read too.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    qCDebug(lcStartup, "start: %s at %.3f ms", step, std::chrono::duration<double, std::milli>(now).count());
}

} // namespace App
