/*
 * Turns the command line into ParsedOptions without printing or exiting, so the caller acts on the
 * outcome. parseServiceOptions declares the options, lets the parser split the arguments, and then
 * settles in turn a syntax error, a request for help and a stray argument; the first that applies
 * ends the work. Only after these does readOptions check the values, write them into the service
 * options and return the first problem as text, with an empty text for success. The one Options
 * object serves both to declare the options and to look them up.
 */
#include "serviceoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Members with a value name such as "PORT" take a value; those without are plain flags. host and
// port also carry a default, which value() returns when the option is absent, so readOptions reads
// them without isSet().
struct Options
{
    QCommandLineOption host { QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
        QStringLiteral("HOST"), QStringLiteral("127.0.0.1") };
    QCommandLineOption port { QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 picks a free one (default 3950)."), QStringLiteral("PORT"),
        QStringLiteral("3950") };
    QCommandLineOption smsCode { QStringLiteral("sms-code"),
        QStringLiteral("A fixed SMS login code (4 to 8 digits), accepted for every number."), QStringLiteral("CODE") };
    QCommandLineOption throttle { QStringLiteral("throttle"), QStringLiteral("Send song audio at most this fast."),
        QStringLiteral("BYTES_PER_SECOND") };
    QCommandLineOption announceUpdate { QStringLiteral("announce-update"),
        QStringLiteral("Announce this newer version, with a downloadable installer."), QStringLiteral("VERSION") };
    QCommandLineOption delay { QStringLiteral("delay"), QStringLiteral("Answer every /api request after this pause."),
        QStringLiteral("MS") };
    QCommandLineOption fail { QStringLiteral("fail"),
        QStringLiteral("Answer requests under /api + PATH with HTTP 503 (repeatable; \"/\" for all)."),
        QStringLiteral("PATH") };
    QCommandLineOption tokenLifetime { QStringLiteral("token-lifetime"),
        QStringLiteral("Session tokens expire after this long (default 30 days)."), QStringLiteral("SECONDS") };
    QCommandLineOption stateDir { QStringLiteral("state-dir"),
        QStringLiteral("Where the token signing key is kept (default: the user's data directory)."),
        QStringLiteral("DIR") };
    QCommandLineOption publicUrl { QStringLiteral("public-url"),
        QStringLiteral("Origin written into media URLs (default http://HOST:PORT)."), QStringLiteral("URL") };
    QCommandLineOption verbose { QStringLiteral("verbose"), QStringLiteral("Log every request.") };
    QCommandLineOption roomsWithoutClock { QStringLiteral("rooms-without-clock"),
        QStringLiteral("Rooms send no play clock in milliseconds, as older room servers.") };
    QCommandLineOption toneSongs { QStringLiteral("tone-songs"),
        QStringLiteral("Two test songs more, one short tone per second for six minutes.") };
};

// The whole text must be a number: "12ab" fails. value is overwritten even on failure, with 0 for
// unreadable text or with the number that is out of range, so a caller must not use it after
// false.
bool readNumber(const QString &text, qint64 min, qint64 max, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= min && value <= max;
}

QString defaultStateDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/korvel-demo-service");
}

// Fills the service options from the parser; the first problem found is the error.
QString readOptions(const QCommandLineParser &parser, const Options &o, ParsedOptions &parsed)
{
    // A reference into parsed, so a value that fails a later check leaves the earlier ones already
    // written; the fields are complete only when the returned text is empty.
    DemoServiceOptions &service = parsed.service;
    // setAddress() takes literal IP addresses and looks up no names, so "localhost" is refused.
    if (!service.host.setAddress(parser.value(o.host)))
        return QStringLiteral("--host needs an IP address, not \"%1\"").arg(parser.value(o.host));
    qint64 number = 0;
    if (!readNumber(parser.value(o.port), 0, 65535, number))
        return QStringLiteral("--port needs a number from 0 to 65535");
    service.port = quint16(number);
    if (parser.isSet(o.smsCode)) {
        service.accounts.fixedSmsCode = parser.value(o.smsCode);
        if (!QRegularExpression(QStringLiteral("^\\d{4,8}$")).match(service.accounts.fixedSmsCode).hasMatch())
            return QStringLiteral("--sms-code needs 4 to 8 digits");
    }
    if (parser.isSet(o.throttle)) {
        // The shift is done in qint64 because 1 << 40 would overflow a 32-bit int.
        if (!readNumber(parser.value(o.throttle), 1024, qint64(1) << 40, service.throttleBytesPerSecond))
            return QStringLiteral("--throttle needs at least 1024 bytes per second");
    }
    if (parser.isSet(o.announceUpdate)) {
        service.announcedVersion = parser.value(o.announceUpdate);
        // One to four groups of up to five digits: "7" and "0.6.0" pass, "v1.0" and "1.2.3.4.5" do
        // not.
        if (!QRegularExpression(QStringLiteral("^\\d{1,5}(\\.\\d{1,5}){0,3}$"))
                 .match(service.announcedVersion)
                 .hasMatch())
            return QStringLiteral("--announce-update needs a dotted version such as 0.6.0");
    }
    if (parser.isSet(o.delay)) {
        if (!readNumber(parser.value(o.delay), 0, 600000, number))
            return QStringLiteral("--delay needs milliseconds from 0 to 600000");
        service.delayMs = int(number);
    }
    for (const QString &path : parser.values(o.fail)) {
        if (!path.startsWith(QLatin1Char('/')))
            return QStringLiteral("--fail needs a path that begins with \"/\", such as /search");
        service.failingPaths.append(path);
    }
    // The longest lifetime taken is ten years of 365 days, 315360000 seconds.
    if (parser.isSet(o.tokenLifetime)) {
        if (!readNumber(
                parser.value(o.tokenLifetime), 1, qint64(10) * 365 * 24 * 3600, service.accounts.tokenLifetimeSeconds))
            return QStringLiteral("--token-lifetime needs a positive number of seconds");
    }
    service.stateDirectory = parser.isSet(o.stateDir) ? parser.value(o.stateDir) : defaultStateDirectory();
    if (parser.isSet(o.publicUrl)) {
        service.publicOrigin = parser.value(o.publicUrl);
        while (service.publicOrigin.endsWith(QLatin1Char('/')))
            service.publicOrigin.chop(1);
        if (!service.publicOrigin.startsWith(QLatin1String("http://"))
            && !service.publicOrigin.startsWith(QLatin1String("https://")))
            return QStringLiteral("--public-url needs an http:// or https:// origin");
    }
    parsed.verbose = parser.isSet(o.verbose);
    service.rooms.room.sendsClock = !parser.isSet(o.roomsWithoutClock);
    service.toneSongs = parser.isSet(o.toneSongs);
    return QString();
}

} // namespace

// The first argument is taken as the program name and skipped, as QCommandLineParser expects.
ParsedOptions parseServiceOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The Korvel demo music service and listen-together room server.\n"
        "Point the player at it with KORVEL_SERVICE_URL=http://HOST:PORT/api and KORVEL_ROOM_SERVER=ws://HOST:PORT.\n"
        "Log in with any 11-digit mobile number and the SMS code this program prints, or as %1 / %2.")
                                         .arg(QLatin1String(AccountStore::demoUsername),
                                             QLatin1String(AccountStore::demoPassword)));
    // Kept for the isSet() test below, since parse(), unlike process(), does not show the help by
    // itself.
    const QCommandLineOption help = parser.addHelpOption();
    const Options options;
    parser.addOptions({ options.host, options.port, options.smsCode, options.throttle, options.announceUpdate,
        options.delay, options.fail, options.tokenLifetime, options.stateDir, options.publicUrl, options.verbose,
        options.roomsWithoutClock, options.toneSongs });
    ParsedOptions parsed;
    // Built once all options are added, or they would be missing from it, and before parsing, so
    // that it is there for each outcome.
    parsed.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        parsed.outcome = ParsedOptions::Outcome::Invalid;
        parsed.error = parser.errorText();
        return parsed;
    }
    // Comes before the value checks, so --help with a bad --port still shows the help; an unknown
    // option beside --help is reported as invalid above.
    if (parser.isSet(help)) {
        parsed.outcome = ParsedOptions::Outcome::ShowHelp;
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.outcome = ParsedOptions::Outcome::Invalid;
        parsed.error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return parsed;
    }
    parsed.error = readOptions(parser, options, parsed);
    if (!parsed.error.isEmpty())
        parsed.outcome = ParsedOptions::Outcome::Invalid;
    return parsed;
}
