#include "serviceendpoints.h"

#include <QRegularExpression>
#include <QSettings>

namespace ServiceEndpoints {

namespace {

// The environment's value as given; the stored one only when it passes the check, so that a damaged settings file
// cannot point every request somewhere unusable.
QString configured(const char *environmentVariable, const QString &settingKey, const QString &fallback,
    bool (*acceptable)(const QString &))
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(QString::fromLatin1(settingsOrganisation), QString::fromLatin1(settingsApplication));
    const QString fromSettings = settings.value(settingKey).toString().trimmed();
    return acceptable(fromSettings) ? fromSettings : fallback;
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

RoomServer roomServer(const QString &configured)
{
    QString host = withoutTrailingSlashes(configured);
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
    return withoutTrailingSlashes(configured("KORVEL_SERVICE_URL", QStringLiteral("serviceBaseUrl"),
        QString::fromLatin1(defaultServiceBaseUrl), &isServiceBaseUrl));
}

bool isServiceBaseUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isRoomServerHost(const QString &text)
{
    // A host name, an IPv4 address or a bracketed IPv6 address, and an optional port: nothing else may follow.
    static const QRegularExpression hostAndPort(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::([0-9]{1,5}))?$"));
    const RoomServer server = roomServer(text.trimmed());
    const QRegularExpressionMatch match = hostAndPort.match(server.host);
    if (!match.hasMatch())
        return false;
    const QString port = match.captured(2);
    const QUrl url(QStringLiteral("ws://") + server.host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (port.isEmpty() || port.toInt() <= 65535);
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
    return configured("KORVEL_ROOM_SERVER", QStringLiteral("roomServerHost"),
        QString::fromLatin1(defaultRoomServerHost), &isRoomServerHost);
}

QString roomWebSocketUrl()
{
    const RoomServer server = roomServer(roomServerHost());
    return (server.secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + server.host + QStringLiteral("/ws");
}

QString roomListUrl()
{
    return roomListUrlFor(roomServerHost());
}

QString roomListUrlFor(const QString &roomServerHost)
{
    const RoomServer server = roomServer(roomServerHost.trimmed());
    return (server.secure ? QStringLiteral("https://") : QStringLiteral("http://")) + server.host
        + QStringLiteral("/rooms");
}

} // namespace ServiceEndpoints
