#include "musicapi.h"

#include "democatalogue.h"
#include "demolog.h"
#include "mediastore.h"
#include "requestparams.h"

#include <QJsonArray>

#include <optional>

namespace {

constexpr qint64 maxUserId = 9999999999LL;
constexpr int maxPageSize = 100;

struct Page
{
    int number = 1;
    int size = 30;

    template <typename T> QList<T> of(const QList<T> &all) const
    {
        const qint64 first = qint64(number - 1) * size;
        return first >= all.size() ? QList<T>() : all.mid(first, size);
    }
};

Page readPage(RequestParams &params, int defaultSize)
{
    return { params.integer(QStringLiteral("page"), 1, 1, 100000),
        params.integer(QStringLiteral("pagesize"), defaultSize, 1, maxPageSize) };
}

QString masked(const QString &mobile)
{
    return mobile.left(3) + QStringLiteral("****") + mobile.right(4);
}

HttpResponse sessionExpired()
{
    return ServiceReply::refused(ServiceReply::tokenExpired, QStringLiteral("登录已过期，请重新登录"));
}

// The user a request speaks for, when its "token" and "userid" form a live session.
std::optional<qint64> sessionUser(RequestParams &params, const AccountStore &accounts)
{
    const QString token = params.text(QStringLiteral("token"), 512);
    const qint64 userId = params.requiredInteger(QStringLiteral("userid"), 1, maxUserId);
    if (!params.ok() || !accounts.isTokenValid(token, userId))
        return std::nullopt;
    return userId;
}

QJsonObject cover(const MediaLinks &links, const QString &coverKey)
{
    return { { QStringLiteral("union_cover"), links.cover(coverKey) } };
}

} // namespace

MusicApi::MusicApi(const DemoCatalogue &catalogue, AccountStore &accounts, const MediaLinks &links)
    : m_catalogue(catalogue)
    , m_accounts(accounts)
    , m_links(links)
{
    m_routes = {
        { QStringLiteral("/top/song"), &MusicApi::topSongs },
        { QStringLiteral("/top/playlist"), &MusicApi::topPlaylists },
        { QStringLiteral("/playlist/track/all"), &MusicApi::playlistTracks },
        { QStringLiteral("/search"), &MusicApi::search },
        { QStringLiteral("/search/hot"), &MusicApi::hotSearch },
        { QStringLiteral("/search/suggest"), &MusicApi::suggest },
        { QStringLiteral("/song/url"), &MusicApi::songUrl },
        { QStringLiteral("/search/lyric"), &MusicApi::lyricSearch },
        { QStringLiteral("/lyric"), &MusicApi::lyric },
        { QStringLiteral("/app/checkupdate"), &MusicApi::checkUpdate },
        { QStringLiteral("/login"), &MusicApi::passwordLogin },
        { QStringLiteral("/captcha/sent"), &MusicApi::sendCaptcha },
        { QStringLiteral("/login/cellphone"), &MusicApi::cellphoneLogin },
        { QStringLiteral("/login/token"), &MusicApi::refreshToken },
        { QStringLiteral("/user/detail"), &MusicApi::userDetail },
        { QStringLiteral("/user/playlist"), &MusicApi::userPlaylists },
    };
}

HttpResponse MusicApi::answer(const HttpRequest &request)
{
    QString path = request.path().mid(4); // after "/api"
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const Route route = m_routes.value(path);
    if (!route)
        return ServiceReply::refused(ServiceReply::notFound, QStringLiteral("no such request: ") + path, 404);
    if (request.method != "GET" && request.method != "POST")
        return ServiceReply::refused(ServiceReply::badParameter, QStringLiteral("use GET or POST"), 405);
    return (this->*route)(request);
}

HttpResponse MusicApi::topSongs(const HttpRequest &request)
{
    RequestParams params(request);
    const Page page = readPage(params, 30);
    if (!params.ok())
        return params.problemResponse();
    QJsonArray songs;
    for (const DemoSong *song : page.of(m_catalogue.topSongs()))
        songs.append(topSongEntry(*song));
    return ServiceReply::ok(songs);
}

HttpResponse MusicApi::topPlaylists(const HttpRequest &request)
{
    RequestParams params(request);
    const Page page = readPage(params, 30);
    const QString categoryId = params.optionalText(QStringLiteral("category_id"), 16);
    if (!params.ok())
        return params.problemResponse();
    const FeaturedCategory *category = m_catalogue.category(categoryId.isEmpty() ? QStringLiteral("0") : categoryId);
    const QList<DemoPlaylist> playlists = category ? category->playlists : QList<DemoPlaylist>();
    QJsonArray list;
    for (const DemoPlaylist &playlist : page.of(playlists))
        list.append(featuredEntry(playlist));
    return ServiceReply::ok(
        QJsonObject { { QStringLiteral("special_list"), list }, { QStringLiteral("total"), int(playlists.size()) } });
}

HttpResponse MusicApi::playlistTracks(const HttpRequest &request)
{
    RequestParams params(request);
    const QString id = params.text(QStringLiteral("id"), 128);
    const Page page = readPage(params, 30);
    if (!params.ok())
        return params.problemResponse();
    const std::optional<DemoPlaylist> playlist = m_catalogue.playlist(id);
    if (!playlist)
        return ServiceReply::refused(ServiceReply::notFound, QStringLiteral("歌单不存在"));
    // A user's own lists are private to that user's session; the featured lists are public.
    if (playlist->ownerUserId != 0 && sessionUser(params, m_accounts) != playlist->ownerUserId)
        return params.ok() ? sessionExpired() : params.problemResponse();
    QJsonArray songs;
    for (int index : page.of(playlist->songs))
        songs.append(trackEntry(m_catalogue.songs()[index]));
    const int count = int(playlist->songs.size());
    return ServiceReply::ok(QJsonObject {
        { QStringLiteral("global_collection_id"), playlist->id },
        { QStringLiteral("name"), playlist->name },
        { QStringLiteral("count"), count },
        { QStringLiteral("total"), count },
        { QStringLiteral("page"), page.number },
        { QStringLiteral("pagesize"), page.size },
        { QStringLiteral("songs"), songs },
    });
}

HttpResponse MusicApi::search(const HttpRequest &request)
{
    RequestParams params(request);
    const QString keyword = params.text(QStringLiteral("keywords"), 100).trimmed();
    const Page page = readPage(params, 30);
    if (!params.ok())
        return params.problemResponse();
    const QList<const DemoSong *> hits = m_catalogue.search(keyword);
    QJsonArray info;
    for (const DemoSong *song : page.of(hits))
        info.append(searchEntry(*song));
    return ServiceReply::ok(QJsonObject {
        { QStringLiteral("total"), int(hits.size()) },
        { QStringLiteral("page"), page.number },
        { QStringLiteral("pagesize"), page.size },
        { QStringLiteral("info"), info },
    });
}

HttpResponse MusicApi::hotSearch(const HttpRequest &)
{
    QJsonArray hot;
    const QStringList keywords = m_catalogue.hotKeywords();
    for (const QString &keyword : keywords)
        hot.append(QJsonObject {
            { QStringLiteral("keyword"), keyword }, { QStringLiteral("reason"), QStringLiteral("热搜") } });
    QJsonArray fresh;
    for (const DemoSong &song : m_catalogue.songs().mid(0, 5))
        fresh.append(QJsonObject {
            { QStringLiteral("keyword"), song.title }, { QStringLiteral("reason"), QStringLiteral("新歌") } });
    return ServiceReply::ok(QJsonObject { { QStringLiteral("list"),
        QJsonArray {
            QJsonObject { { QStringLiteral("name"), QStringLiteral("热搜榜") }, { QStringLiteral("keywords"), hot } },
            QJsonObject { { QStringLiteral("name"), QStringLiteral("新歌榜") }, { QStringLiteral("keywords"), fresh } },
        } } });
}

HttpResponse MusicApi::suggest(const HttpRequest &request)
{
    RequestParams params(request);
    const QString keyword = params.text(QStringLiteral("keywords"), 100).trimmed();
    if (!params.ok())
        return params.problemResponse();
    QJsonArray records;
    for (const DemoSuggestion &suggestion : m_catalogue.suggest(keyword, 10))
        records.append(
            QJsonObject { { QStringLiteral("HintInfo"), suggestion.hint }, { QStringLiteral("Hot"), suggestion.hot } });
    return ServiceReply::ok(QJsonArray {
        QJsonObject { { QStringLiteral("LableName"), QString() }, { QStringLiteral("RecordDatas"), records } } });
}

HttpResponse MusicApi::songUrl(const HttpRequest &request)
{
    RequestParams params(request);
    const QString hash = params.text(QStringLiteral("hash"), 64);
    if (!params.ok())
        return params.problemResponse();
    const DemoSong *song = m_catalogue.songByHash(hash);
    if (!song)
        return ServiceReply::refused(ServiceReply::notFound, QStringLiteral("歌曲不存在"));
    return HttpResponse::json(QJsonDocument(QJsonObject({
        { QStringLiteral("status"), 1 },
        { QStringLiteral("error_code"), 0 },
        { QStringLiteral("hash"), song->hash },
        { QStringLiteral("url"), QJsonArray { m_links.audio(*song) } },
        { QStringLiteral("backupUrl"), QJsonArray() },
        { QStringLiteral("fileSize"), MediaStore::audioSize(*song) },
        { QStringLiteral("timeLength"), int(song->lengthMs() / 1000) },
        { QStringLiteral("extName"), QStringLiteral("wav") },
    })));
}

HttpResponse MusicApi::lyricSearch(const HttpRequest &request)
{
    RequestParams params(request);
    const QString hash = params.text(QStringLiteral("hash"), 64);
    if (!params.ok())
        return params.problemResponse();
    QJsonArray candidates;
    if (const DemoSong *song = m_catalogue.songByHash(hash)) {
        candidates.append(QJsonObject {
            { QStringLiteral("id"), song->lyricId },
            { QStringLiteral("accesskey"), song->lyricAccessKey },
            { QStringLiteral("song"), song->title },
            { QStringLiteral("singer"), m_catalogue.singerNames(*song, QStringLiteral("、")) },
            { QStringLiteral("duration"), song->lengthMs() },
            { QStringLiteral("krctype"), 2 },
            { QStringLiteral("score"), 100 },
        });
    }
    return HttpResponse::json(QJsonDocument(QJsonObject({
        { QStringLiteral("status"), 200 },
        { QStringLiteral("errmsg"), QStringLiteral("OK") },
        { QStringLiteral("candidates"), candidates },
    })));
}

HttpResponse MusicApi::lyric(const HttpRequest &request)
{
    RequestParams params(request);
    const QString id = params.text(QStringLiteral("id"), 32);
    const QString accessKey = params.text(QStringLiteral("accesskey"), 64);
    const QString format = params.optionalText(QStringLiteral("fmt"), 8);
    const bool decode = params.optionalText(QStringLiteral("decode"), 8) == QLatin1String("true");
    if (!params.ok())
        return params.problemResponse();
    if (!format.isEmpty() && format != QLatin1String("krc"))
        return ServiceReply::refused(ServiceReply::badParameter, QStringLiteral("only fmt=krc is offered"), 400);
    const DemoSong *song = m_catalogue.songByLyricId(id);
    if (!song || song->lyricAccessKey != accessKey)
        return ServiceReply::refused(ServiceReply::notFound, QStringLiteral("歌词不存在"));
    const QString text = m_catalogue.krcLyric(*song);
    QJsonObject answer({
        { QStringLiteral("status"), 200 },
        { QStringLiteral("error_code"), 0 },
        { QStringLiteral("info"), QStringLiteral("OK") },
        { QStringLiteral("fmt"), QStringLiteral("krc") },
        { QStringLiteral("charset"), QStringLiteral("utf8") },
        { QStringLiteral("content"), QString::fromLatin1(text.toUtf8().toBase64()) },
    });
    if (decode)
        answer.insert(QStringLiteral("decodeContent"), text);
    return HttpResponse::json(QJsonDocument(answer));
}

HttpResponse MusicApi::checkUpdate(const HttpRequest &request)
{
    RequestParams params(request);
    const QString currentVersion = params.text(QStringLiteral("current_version"), 32);
    const QString platform = params.optionalText(QStringLiteral("platform"), 32);
    if (!params.ok())
        return params.problemResponse();
    QJsonObject data { { QStringLiteral("latest_version"), currentVersion },
        { QStringLiteral("release_notes"), QString() }, { QStringLiteral("download_url"), QString() } };
    if (!m_announcedVersion.isEmpty()) {
        // A Debian package for Linux, the Windows installer for anything else.
        const QString installer = MediaStore::installerFileName(m_announcedVersion, platform);
        data = {
            { QStringLiteral("latest_version"), m_announcedVersion },
            { QStringLiteral("download_url"), m_links.installer(m_announcedVersion, platform) },
            { QStringLiteral("release_notes"),
                QStringLiteral("Korvel音乐 %1\n· 播放更流畅\n· 一起听房间列表更新更快\n· 修复了若干问题")
                    .arg(m_announcedVersion) },
            { QStringLiteral("md5"), MediaStore::installerMd5(installer) },
            { QStringLiteral("file_size"), int(MediaStore::installer(installer).size()) },
        };
    }
    return ServiceReply::ok(data);
}

HttpResponse MusicApi::passwordLogin(const HttpRequest &request)
{
    RequestParams params(request);
    const QString username = params.text(QStringLiteral("username"), 64);
    const QString password = params.text(QStringLiteral("password"), 128);
    if (!params.ok())
        return params.problemResponse();
    const std::optional<qint64> userId = m_accounts.passwordLogin(username, password);
    if (!userId)
        return ServiceReply::refused(ServiceReply::wrongCredentials, QStringLiteral("用户名或密码错误"));
    return sessionAnswer(*userId);
}

HttpResponse MusicApi::sendCaptcha(const HttpRequest &request)
{
    RequestParams params(request);
    const QString mobile = params.text(QStringLiteral("mobile"), 32).trimmed();
    if (!params.ok())
        return params.problemResponse();
    if (!AccountStore::isMobileNumber(mobile))
        return ServiceReply::refused(ServiceReply::invalidMobile, QStringLiteral("手机号格式错误"));
    const QString code = m_accounts.sendSmsCode(mobile);
    // The demo has no SMS gateway: the code goes to the service's log, where the user reads it.
    qCInfo(lcDemo).noquote() << QStringLiteral("SMS code for %1: %2").arg(masked(mobile), code);
    return ServiceReply::ok(QJsonObject { { QStringLiteral("count"), 1 } });
}

HttpResponse MusicApi::cellphoneLogin(const HttpRequest &request)
{
    RequestParams params(request);
    const QString mobile = params.text(QStringLiteral("mobile"), 32).trimmed();
    const QString code = params.text(QStringLiteral("code"), 16).trimmed();
    if (!params.ok())
        return params.problemResponse();
    if (!AccountStore::isMobileNumber(mobile))
        return ServiceReply::refused(ServiceReply::invalidMobile, QStringLiteral("手机号格式错误"));
    if (!m_accounts.acceptSmsCode(mobile, code))
        return ServiceReply::refused(ServiceReply::wrongSmsCode, QStringLiteral("验证码错误或已过期"));
    return sessionAnswer(AccountStore::userIdForMobile(mobile));
}

HttpResponse MusicApi::refreshToken(const HttpRequest &request)
{
    RequestParams params(request);
    const std::optional<qint64> userId = sessionUser(params, m_accounts);
    if (!params.ok())
        return params.problemResponse();
    return userId ? sessionAnswer(*userId) : sessionExpired();
}

HttpResponse MusicApi::userDetail(const HttpRequest &request)
{
    RequestParams params(request);
    const std::optional<qint64> userId = sessionUser(params, m_accounts);
    if (!params.ok())
        return params.problemResponse();
    if (!userId)
        return sessionExpired();
    const DemoUser user = m_accounts.user(*userId);
    return ServiceReply::ok(QJsonObject {
        { QStringLiteral("userid"), user.userId },
        { QStringLiteral("nickname"), user.nickname },
        { QStringLiteral("pic"), m_links.cover(user.avatarKey(), 200) },
        { QStringLiteral("is_vip"), user.vip ? 1 : 0 },
        { QStringLiteral("vip_type"), user.vipType },
        { QStringLiteral("province"), user.province },
        { QStringLiteral("city"), user.city },
        { QStringLiteral("descri"), user.descri },
        { QStringLiteral("follows"), user.follows },
        { QStringLiteral("fans"), user.fans },
        { QStringLiteral("friends"), user.friends },
        { QStringLiteral("birthday"), user.birthday },
        { QStringLiteral("occupation"), user.occupation },
    });
}

HttpResponse MusicApi::userPlaylists(const HttpRequest &request)
{
    RequestParams params(request);
    const std::optional<qint64> userId = sessionUser(params, m_accounts);
    const Page page = readPage(params, 30);
    if (!params.ok())
        return params.problemResponse();
    if (!userId)
        return sessionExpired();
    const QList<DemoPlaylist> all = m_catalogue.userPlaylists(*userId);
    QJsonArray info;
    for (const DemoPlaylist &playlist : page.of(all))
        info.append(userPlaylistEntry(playlist));
    return ServiceReply::ok(QJsonObject {
        { QStringLiteral("info"), info },
        { QStringLiteral("list_count"), int(all.size()) },
        { QStringLiteral("page"), page.number },
        { QStringLiteral("pagesize"), page.size },
    });
}

HttpResponse MusicApi::sessionAnswer(qint64 userId) const
{
    const DemoUser user = m_accounts.user(userId);
    return ServiceReply::ok(QJsonObject {
        { QStringLiteral("token"), m_accounts.issueToken(userId) },
        { QStringLiteral("userid"), userId },
        { QStringLiteral("nickname"), user.nickname },
        { QStringLiteral("pic"), m_links.cover(user.avatarKey(), 200) },
        { QStringLiteral("is_vip"), user.vip ? 1 : 0 },
        { QStringLiteral("vip_type"), user.vipType },
        { QStringLiteral("vip_token"), m_accounts.vipToken(userId) },
    });
}

QJsonObject MusicApi::topSongEntry(const DemoSong &song) const
{
    QJsonArray authors;
    for (const QString &name : m_catalogue.singerNameList(song))
        authors.append(QJsonObject { { QStringLiteral("author_name"), name } });
    return {
        { QStringLiteral("hash"), song.hash },
        { QStringLiteral("songname"), song.title },
        { QStringLiteral("album_name"), m_catalogue.album(song).name },
        { QStringLiteral("album_id"), QString::number(song.album + 1000) },
        { QStringLiteral("authors"), authors },
        { QStringLiteral("trans_param"), cover(m_links, song.coverKey()) },
        { QStringLiteral("timelength_128"), song.lengthMs() },
        { QStringLiteral("filesize_128"), MediaStore::audioSize(song) },
    };
}

QJsonObject MusicApi::trackEntry(const DemoSong &song) const
{
    QJsonArray singers;
    for (const QString &name : m_catalogue.singerNameList(song))
        singers.append(QJsonObject { { QStringLiteral("name"), name } });
    const QString albumName = m_catalogue.album(song).name;
    return {
        { QStringLiteral("hash"), song.hash },
        { QStringLiteral("name"),
            m_catalogue.singerNames(song, QStringLiteral("、")) + QStringLiteral(" - ") + song.title },
        { QStringLiteral("songname"), song.title },
        { QStringLiteral("singerinfo"), singers },
        { QStringLiteral("cover"), m_links.cover(song.coverKey()) },
        { QStringLiteral("trans_param"), cover(m_links, song.coverKey()) },
        { QStringLiteral("timelen"), song.lengthMs() },
        { QStringLiteral("duration"), int(song.lengthMs() / 1000) },
        { QStringLiteral("albuminfo"), QJsonObject { { QStringLiteral("name"), albumName } } },
        { QStringLiteral("album_name"), albumName },
    };
}

QJsonObject MusicApi::searchEntry(const DemoSong &song) const
{
    const QString singers = m_catalogue.singerNames(song, QStringLiteral("、"));
    return {
        { QStringLiteral("hash"), song.hash },
        { QStringLiteral("songname"), song.title },
        { QStringLiteral("singername"), singers },
        { QStringLiteral("filename"), singers + QStringLiteral(" - ") + song.title },
        { QStringLiteral("album_name"), m_catalogue.album(song).name },
        { QStringLiteral("duration"), int(song.lengthMs() / 1000) },
        { QStringLiteral("trans_param"), cover(m_links, song.coverKey()) },
    };
}

QJsonObject MusicApi::featuredEntry(const DemoPlaylist &playlist) const
{
    QJsonArray tags;
    for (const QString &tag : playlist.tags)
        tags.append(QJsonObject { { QStringLiteral("tag_name"), tag } });
    return {
        { QStringLiteral("specialname"), playlist.name },
        { QStringLiteral("imgurl"), m_links.cover(playlist.coverKey()) },
        { QStringLiteral("intro"), playlist.intro },
        { QStringLiteral("play_count"), playlist.playCount },
        { QStringLiteral("global_collection_id"), playlist.id },
        { QStringLiteral("specialid"), playlist.specialId },
        { QStringLiteral("tags"), tags },
        { QStringLiteral("songcount"), int(playlist.songs.size()) },
        { QStringLiteral("nickname"), QStringLiteral("Korvel音乐") },
    };
}

QJsonObject MusicApi::userPlaylistEntry(const DemoPlaylist &playlist) const
{
    return {
        { QStringLiteral("global_collection_id"), playlist.id },
        { QStringLiteral("listid"), playlist.specialId },
        { QStringLiteral("name"), playlist.name },
        { QStringLiteral("count"), int(playlist.songs.size()) },
        { QStringLiteral("pic"), m_links.cover(playlist.coverKey()) },
        { QStringLiteral("intro"), playlist.intro },
        { QStringLiteral("list_create_userid"), playlist.ownerUserId },
    };
}
