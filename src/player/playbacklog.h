#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

// The play queue's listing after each change: many lines per session, so only shown when asked for
// (QT_LOGGING_RULES="korvel.playback.queue.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPlaybackQueue)
