// The account subsystem's own diagnostics. Credentials never go into them.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAccount)
