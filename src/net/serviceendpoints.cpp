#include "serviceendpoints.h"

#include <QSettings>

namespace ServiceEndpoints {

namespace {

QString configured(const char *environmentVariable, const QString &settingKey, const QString &fallback)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(QString::fromLatin1(settingsOrganisation), QString::fromLatin1(settingsApplication));
    const QString fromSettings = settings.value(settingKey).toString().trimmed();
    return fromSettings.isEmpty() ? fallback : fromSettings;
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

struct RoomServer
{
    bool secure = true;
    QString host;
};

RoomServer roomServer()
{
    QString host = withoutTrailingSlashes(roomServerHost());
    RoomServer server;
    if (host.startsWith(QLatin1String("ws://"))) {
        server.secure = false;
        host.remove(0, 5);
    } else if (host.startsWith(QLatin1String("wss://"))) {
        host.remove(0, 6);
    }
    server.host = host;
    return server;
}

} // namespace

QString serviceBaseUrl()
{
    return withoutTrailingSlashes(
        configured("KORVEL_SERVICE_URL", QStringLiteral("serviceBaseUrl"), QString::fromLatin1(defaultServiceBaseUrl)));
}

QString plainHttpServiceBaseUrl()
{
    QString base = serviceBaseUrl();
    if (base.startsWith(QLatin1String("https://")))
        base.replace(0, 8, QStringLiteral("http://"));
    return base;
}

QUrl serviceUrl(const QString &pathAndQuery)
{
    return QUrl(serviceBaseUrl() + pathAndQuery, QUrl::TolerantMode);
}

QString roomServerHost()
{
    return configured(
        "KORVEL_ROOM_SERVER", QStringLiteral("roomServerHost"), QString::fromLatin1(defaultRoomServerHost));
}

QString roomWebSocketUrl()
{
    const RoomServer server = roomServer();
    return (server.secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + server.host + QStringLiteral("/ws");
}

QString roomListUrl()
{
    const RoomServer server = roomServer();
    return (server.secure ? QStringLiteral("https://") : QStringLiteral("http://")) + server.host
        + QStringLiteral("/rooms");
}

} // namespace ServiceEndpoints
