#include "demoservice.h"

#include "demolog.h"

namespace {

AccountStore::Settings withSigningKey(AccountStore::Settings settings, const QString &stateDirectory)
{
    if (settings.signingKey.isEmpty() && !stateDirectory.isEmpty())
        settings.signingKey = AccountStore::loadOrCreateSigningKey(stateDirectory);
    return settings;
}

QString hostForUrls(const QHostAddress &address)
{
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address.isLoopback()) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLoopback())
            return QStringLiteral("[::1]");
        return QStringLiteral("127.0.0.1");
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QLatin1Char('[') + address.toString() + QLatin1Char(']');
    return address.toString();
}

const QByteArray indexPage = "Korvel demo service\n"
                             "  /api/...   music service (catalogue, search, song URLs, lyrics, accounts, updates)\n"
                             "  /media/... generated audio, covers and installers\n"
                             "  /rooms     listen-together room list\n"
                             "  /ws        listen-together room WebSocket\n";

} // namespace

DemoService::DemoService(DemoServiceOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_catalogue(m_options.toneSongs)
    , m_accounts(withSigningKey(m_options.accounts, m_options.stateDirectory))
    , m_media(m_catalogue, m_options.throttleBytesPerSecond)
    , m_api(m_catalogue, m_accounts, m_links)
    , m_rooms(m_catalogue, m_links, m_options.rooms)
    , m_http([this](const HttpRequest &request) { return answer(request); })
{
    m_api.announceUpdate(m_options.announcedVersion);
    // The tone songs are there to measure how closely players sound together: the first change to one must not wait
    // for its render.
    m_media.renderAhead(m_catalogue.toneSongs());
    m_http.acceptWebSockets(
        QStringLiteral("/ws"), [this](const HttpRequest &request) { return m_rooms.checkJoin(request); });
    connect(&m_http, &HttpServer::webSocketConnected, &m_rooms, &RoomServer::attach);
}

bool DemoService::start(QString *error)
{
    if (!m_http.listen(m_options.host, m_options.port)) {
        *error = QStringLiteral("cannot listen on %1 port %2: %3")
                     .arg(m_options.host.toString())
                     .arg(m_options.port)
                     .arg(m_http.errorString());
        return false;
    }
    m_links.setOrigin(m_options.publicOrigin.isEmpty()
            ? QStringLiteral("http://%1:%2").arg(hostForUrls(m_options.host)).arg(port())
            : m_options.publicOrigin);
    return true;
}

QString DemoService::roomServerHost() const
{
    QString host = origin();
    return host.replace(QStringLiteral("http://"), QStringLiteral("ws://"))
        .replace(QStringLiteral("https://"), QStringLiteral("wss://"));
}

HttpResponse DemoService::answer(const HttpRequest &request)
{
    const QString path = request.path();
    HttpResponse response;
    if (path == QLatin1String("/api") || path.startsWith(QLatin1String("/api/")))
        response = answerApi(request);
    else if (path.startsWith(QLatin1String("/media/")))
        response = m_media.answer(request);
    else if (path == QLatin1String("/rooms"))
        response
            = request.method == "GET" ? m_rooms.roomList() : HttpResponse::text(405, "the room list is read with GET");
    else if (path == QLatin1String("/"))
        response = HttpResponse::text(200, indexPage);
    else
        response = HttpResponse::text(404, "not found");
    qCDebug(lcDemo).noquote() << request.method << path << response.status;
    return response;
}

HttpResponse DemoService::answerApi(const HttpRequest &request)
{
    HttpResponse response
        = fails(request.path().mid(4)) ? HttpResponse::text(503, "simulated failure") : m_api.answer(request);
    response.delayMs = m_options.delayMs;
    return response;
}

bool DemoService::fails(const QString &apiPath) const
{
    for (const QString &failing : m_options.failingPaths) {
        if (failing == QLatin1String("/") || apiPath == failing || apiPath.startsWith(failing + QLatin1Char('/')))
            return true;
    }
    return false;
}
