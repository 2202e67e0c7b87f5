// The demo service's own log category: requests at debug level (off unless asked for), everything else at info.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDemo)
