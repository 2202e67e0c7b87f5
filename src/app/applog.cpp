#include "applog.h"

Q_LOGGING_CATEGORY(lcApp, "korvel.app")
