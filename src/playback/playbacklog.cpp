#include "playbacklog.h"

Q_LOGGING_CATEGORY(lcPlayback, "korvel.playback")
