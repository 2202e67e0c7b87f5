// The music service under "/api": catalogue, search, song URLs, lyrics, accounts and the update check, each
// answered in the shape the player reads.
#pragma once

#include "accountstore.h"
#include "httpmessage.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

class DemoCatalogue;
class MediaLinks;
struct DemoPlaylist;
struct DemoSong;

class MusicApi
{
public:
    MusicApi(const DemoCatalogue &catalogue, AccountStore &accounts, const MediaLinks &links);

    // A version to announce as newer than the player's; empty: every check answers "no update".
    void announceUpdate(const QString &version) { m_announcedVersion = version; }

    // Answers a request whose path begins with "/api".
    HttpResponse answer(const HttpRequest &request);

private:
    using Route = HttpResponse (MusicApi::*)(const HttpRequest &);

    HttpResponse topSongs(const HttpRequest &request);
    HttpResponse topPlaylists(const HttpRequest &request);
    HttpResponse playlistTracks(const HttpRequest &request);
    HttpResponse search(const HttpRequest &request);
    HttpResponse hotSearch(const HttpRequest &request);
    HttpResponse suggest(const HttpRequest &request);
    HttpResponse songUrl(const HttpRequest &request);
    HttpResponse lyricSearch(const HttpRequest &request);
    HttpResponse lyric(const HttpRequest &request);
    HttpResponse checkUpdate(const HttpRequest &request);
    HttpResponse passwordLogin(const HttpRequest &request);
    HttpResponse sendCaptcha(const HttpRequest &request);
    HttpResponse cellphoneLogin(const HttpRequest &request);
    HttpResponse refreshToken(const HttpRequest &request);
    HttpResponse userDetail(const HttpRequest &request);
    HttpResponse userPlaylists(const HttpRequest &request);

    HttpResponse sessionAnswer(qint64 userId) const;
    QJsonObject topSongEntry(const DemoSong &song) const;
    QJsonObject trackEntry(const DemoSong &song) const;
    QJsonObject searchEntry(const DemoSong &song) const;
    QJsonObject featuredEntry(const DemoPlaylist &playlist) const;
    QJsonObject userPlaylistEntry(const DemoPlaylist &playlist) const;

    const DemoCatalogue &m_catalogue;
    AccountStore &m_accounts;
    const MediaLinks &m_links;
    QString m_announcedVersion;
    QHash<QString, Route> m_routes;
};
