#include "servicesettings.h"
#include "settingslog.h"

#include "net/boundedreply.h"
#include "net/serviceendpoints.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSettings>

namespace {

const QString serviceKey = QStringLiteral("serviceBaseUrl");
const QString roomKey = QStringLiteral("roomServerHost");

QSettings userSettings()
{
    return QSettings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
        QString::fromLatin1(ServiceEndpoints::settingsApplication));
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

constexpr Net::RequestLimits checkLimits { Net::maxSmallAnswerBytes, ServiceSettings::checkTimeoutMs,
    ServiceSettings::checkTimeoutMs };

} // namespace

ServiceSettings::ServiceSettings(QObject *parent)
    : QObject(parent)
{ }

QString ServiceSettings::serviceBaseUrl() const
{
    return ServiceEndpoints::serviceBaseUrl();
}

QString ServiceSettings::roomServerHost() const
{
    return ServiceEndpoints::roomServerHost();
}

QString ServiceSettings::defaultServiceBaseUrl() const
{
    return QString::fromLatin1(ServiceEndpoints::defaultServiceBaseUrl);
}

QString ServiceSettings::defaultRoomServerHost() const
{
    return QString::fromLatin1(ServiceEndpoints::defaultRoomServerHost);
}

bool ServiceSettings::serviceFromEnvironment() const
{
    return !qEnvironmentVariable("KORVEL_SERVICE_URL").trimmed().isEmpty();
}

bool ServiceSettings::roomFromEnvironment() const
{
    return !qEnvironmentVariable("KORVEL_ROOM_SERVER").trimmed().isEmpty();
}

QString ServiceSettings::setServiceBaseUrl(const QString &url)
{
    const QString value = withoutTrailingSlashes(url.trimmed());
    if (!ServiceEndpoints::isServiceBaseUrl(value))
        return tr("请输入 http:// 或 https:// 开头的地址");
    userSettings().setValue(serviceKey, value);
    qCDebug(lcSettings) << "service base URL set";
    Q_EMIT changed();
    return QString();
}

QString ServiceSettings::setRoomServerHost(const QString &host)
{
    const QString value = withoutTrailingSlashes(host.trimmed());
    if (!ServiceEndpoints::isRoomServerHost(value))
        return tr("请输入 主机[:端口]，可加 ws:// 或 wss://");
    userSettings().setValue(roomKey, value);
    qCDebug(lcSettings) << "room server set";
    Q_EMIT changed();
    return QString();
}

void ServiceSettings::restoreDefaults()
{
    QSettings settings = userSettings();
    settings.remove(serviceKey);
    settings.remove(roomKey);
    Q_EMIT changed();
}

void ServiceSettings::check(const QString &serviceBaseUrl, const QString &roomServerHost)
{
    const QString base = withoutTrailingSlashes(serviceBaseUrl.trimmed());
    if (ServiceEndpoints::isServiceBaseUrl(base))
        start(m_service, base + QStringLiteral("/search/hot"));
    else
        fail(m_service, tr("地址无效"));
    if (ServiceEndpoints::isRoomServerHost(roomServerHost))
        start(m_room, ServiceEndpoints::roomListUrlFor(roomServerHost));
    else
        fail(m_room, tr("地址无效"));
}

void ServiceSettings::start(Check &check, const QString &url)
{
    // An earlier check still under way says nothing about the address asked for now.
    if (check.reply) {
        check.reply->cancel();
        check.reply->deleteLater();
    }
    check.state = Checking;
    check.text = tr("正在连接…");
    check.started.start();
    QNetworkRequest request { QUrl(url, QUrl::TolerantMode) };
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(ServiceEndpoints::userAgent));
    Net::BoundedReply *reply = Net::get(m_manager, request, checkLimits, this);
    check.reply = reply;
    connect(reply, &Net::BoundedReply::finished, this, [this, &check, reply] { finish(check, reply); });
    Q_EMIT checkChanged();
}

void ServiceSettings::finish(Check &check, Net::BoundedReply *reply)
{
    reply->deleteLater();
    if (check.reply != reply)
        return;
    check.reply = nullptr;
    if (!reply->succeeded()) {
        const QString why = reply->failure() == Net::BoundedReply::Failure::TimedOut
            ? tr("%1 秒内没有回答").arg(checkTimeoutMs / 1000)
            : reply->errorText();
        fail(check, why);
        return;
    }
    // A web page or a proxy's notice answers too: only the JSON the service and the room server give counts.
    if (!QJsonDocument::fromJson(reply->body()).isObject() && !QJsonDocument::fromJson(reply->body()).isArray()) {
        fail(check, tr("回答不是 JSON，这里可能不是它"));
        return;
    }
    check.state = Reached;
    check.text = tr("连接成功（%1 ms）").arg(check.started.elapsed());
    Q_EMIT checkChanged();
}

void ServiceSettings::fail(Check &check, const QString &why)
{
    if (check.reply) {
        check.reply->cancel();
        check.reply->deleteLater();
        check.reply = nullptr;
    }
    check.state = Failed;
    check.text = tr("连接失败：") + why;
    Q_EMIT checkChanged();
}
