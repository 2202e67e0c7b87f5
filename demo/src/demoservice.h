// The whole demo service on one port: the music service under "/api", the generated media under "/media", the room
// list under "/rooms" and the room WebSocket under "/ws".
#pragma once

#include "accountstore.h"
#include "democatalogue.h"
#include "httpserver.h"
#include "mediastore.h"
#include "musicapi.h"
#include "roomserver.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>

struct DemoServiceOptions
{
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 3950; // 0: any free port
    QString publicOrigin; // empty: "http://host:port"
    qint64 throttleBytesPerSecond = 0;
    QString announcedVersion;
    int delayMs = 0;
    QStringList failingPaths; // paths under "/api" whose answers fail; "/" fails them all
    QString stateDirectory; // empty: tokens are signed with a key that lives as long as the process
    AccountStore::Settings accounts;
    RoomServer::Settings rooms;
    bool toneSongs = false; // the catalogue's two tone-per-second test songs
};

class DemoService : public QObject
{
    Q_OBJECT

public:
    explicit DemoService(DemoServiceOptions options, QObject *parent = nullptr);

    bool start(QString *error);

    quint16 port() const { return m_http.serverPort(); }
    QString origin() const { return m_links.origin(); }
    QString apiBaseUrl() const { return origin() + QStringLiteral("/api"); }
    // The room server as the player's setting writes it.
    QString roomServerHost() const;

    // Offers this version as newer from now on; empty: no update.
    void announceUpdate(const QString &version) { m_api.announceUpdate(version); }

    const DemoCatalogue &catalogue() const { return m_catalogue; }
    MediaStore &media() { return m_media; }
    RoomServer &rooms() { return m_rooms; }

private:
    HttpResponse answer(const HttpRequest &request);
    HttpResponse answerApi(const HttpRequest &request);
    bool fails(const QString &apiPath) const;

    DemoServiceOptions m_options;
    DemoCatalogue m_catalogue;
    MediaLinks m_links;
    AccountStore m_accounts;
    MediaStore m_media;
    MusicApi m_api;
    RoomServer m_rooms;
    HttpServer m_http;
};
