#include "audiooutputs.h"

#include <QtGlobal>

namespace Platform {

const char *audioOutputDrivers()
{
#if defined(Q_OS_LINUX)
    return "pulse,alsa,"; // the trailing comma lets mpv go on to its other drivers
#else
    return nullptr;
#endif
}

} // namespace Platform
