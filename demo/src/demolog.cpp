#include "demolog.h"

Q_LOGGING_CATEGORY(lcDemo, "korvel.demo", QtInfoMsg)
