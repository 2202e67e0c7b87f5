/*
 * Defines the playback log categories; the queue's starts at info level, without debug lines.
 */
#include "playbacklog.h"

Q_LOGGING_CATEGORY(lcPlayback, "korvel.playback")
Q_LOGGING_CATEGORY(lcPlaybackQueue, "korvel.playback.queue", QtInfoMsg)
