#include "demolog.h"
#include "demoservice.h"
#include "serviceoptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvel-demo-service"));
    const ParsedOptions parsed = parseServiceOptions(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case ParsedOptions::Outcome::ShowHelp:
        std::fputs(qPrintable(parsed.helpText), stdout);
        return 0;
    case ParsedOptions::Outcome::Invalid:
        std::fprintf(stderr, "korvel-demo-service: %s\n%s", qPrintable(parsed.error), qPrintable(parsed.helpText));
        return 2;
    case ParsedOptions::Outcome::Run:
        break;
    }
    if (parsed.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("korvel.demo.debug=true"));

    DemoService service(parsed.service);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr,
            "korvel-demo-service: %s\n(Is another demo service already running? --port picks another port.)\n",
            qPrintable(error));
        return 1;
    }
    qCInfo(lcDemo).noquote() << "Korvel demo service listening: music service" << service.apiBaseUrl()
                             << "- room server" << service.roomServerHost();
    qCInfo(lcDemo).noquote() << QStringLiteral("Player settings: KORVEL_SERVICE_URL=%1 KORVEL_ROOM_SERVER=%2")
                                    .arg(service.apiBaseUrl(), service.roomServerHost());
    return app.exec();
}
