// The command line of korvel-demo-service.
#pragma once

#include "demoservice.h"

#include <QString>
#include <QStringList>

struct ParsedOptions
{
    enum class Outcome { Run, ShowHelp, Invalid };
    Outcome outcome = Outcome::Run;
    DemoServiceOptions service;
    bool verbose = false;
    QString helpText;
    QString error;
};

// arguments[0] is the program name.
ParsedOptions parseServiceOptions(const QStringList &arguments);
