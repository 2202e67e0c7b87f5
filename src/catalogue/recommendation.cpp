#include "recommendation.h"

#include "catalogueitems.h"
#include "net/httpgetrequester.h"
#include "net/serviceendpoints.h"
#include "net/serviceurl.h"
#include "text/songtime.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <optional>

namespace {

using Catalogue::arrayMember;
using Catalogue::objectMember;
using Catalogue::text;

const QString songCoverSize = QStringLiteral("80");
const QString playlistCoverSize = QStringLiteral("400");

// Service durations are milliseconds; the lists show whole seconds.
int wholeSeconds(const QJsonValue &milliseconds)
{
    return milliseconds.toInt() / 1000;
}

std::optional<QJsonObject> parseAnswer(const QByteArray &data, const char *warning)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcCatalogue).noquote() << warning << error.errorString();
        return std::nullopt;
    }
    return document.object();
}

QVariantMap topSongMap(const QJsonObject &song)
{
    return {
        { QStringLiteral("songname"), text(song, "songname") },
        { QStringLiteral("singername"),
            Catalogue::joinMembers(arrayMember(song, "authors"), QStringLiteral("author_name"), QStringLiteral(", ")) },
        { QStringLiteral("songhash"), text(song, "hash") },
        { QStringLiteral("union_cover"),
            Catalogue::withCoverSize(text(objectMember(song, "trans_param"), "union_cover"), songCoverSize) },
        { QStringLiteral("album_name"), text(song, "album_name") },
        { QStringLiteral("duration"),
            SongTime::fromSeconds(wholeSeconds(song.value(QLatin1String("timelength_128")))) },
    };
}

QVariantMap playlistMap(const QJsonObject &playlist)
{
    return {
        { QStringLiteral("specialname"), text(playlist, "specialname") },
        { QStringLiteral("imgurl"), Catalogue::withCoverSize(text(playlist, "imgurl"), playlistCoverSize) },
        { QStringLiteral("intro"), text(playlist, "intro") },
        { QStringLiteral("play_count"), playlist.value(QLatin1String("play_count")).toInt() },
        { QStringLiteral("global_collection_id"), text(playlist, "global_collection_id") },
        { QStringLiteral("specialid"), playlist.value(QLatin1String("specialid")).toInt() },
        { QStringLiteral("tags"),
            Catalogue::joinMembers(arrayMember(playlist, "tags"), QStringLiteral("tag_name"), QStringLiteral(" / ")) },
    };
}

// A track's "name" is "Singer - Title"; the first piece is the singer to fall back on.
struct TrackName
{
    QString title;
    QString fallbackSinger;
};

TrackName splitTrackName(const QString &name)
{
    const QString separator = QStringLiteral(" - ");
    QStringList pieces = name.split(separator, Qt::KeepEmptyParts);
    if (pieces.size() < 2)
        return { name, QString() };
    const QString singer = pieces.takeFirst();
    return { pieces.join(separator), singer };
}

QVariantMap trackMap(const QJsonObject &track)
{
    const TrackName name = splitTrackName(text(track, "name"));
    const QJsonArray singers = arrayMember(track, "singerinfo");
    QString cover = text(objectMember(track, "trans_param"), "union_cover");
    if (cover.isEmpty())
        cover = text(track, "cover");
    return {
        { QStringLiteral("songname"), name.title },
        { QStringLiteral("singername"),
            singers.isEmpty() ? name.fallbackSinger
                              : Catalogue::joinMembers(singers, QStringLiteral("name"), QStringLiteral(", ")) },
        { QStringLiteral("songhash"), text(track, "hash") },
        { QStringLiteral("union_cover"), Catalogue::withCoverSize(cover, songCoverSize) },
        { QStringLiteral("album_name"), text(objectMember(track, "albuminfo"), "name") },
        { QStringLiteral("duration"), SongTime::fromSeconds(wholeSeconds(track.value(QLatin1String("timelen")))) },
    };
}

QString serviceAddress(const QString &pathAndQuery)
{
    return ServiceEndpoints::serviceBaseUrl() + pathAndQuery;
}

} // namespace

Recommendation::Recommendation(QObject *parent)
    : QObject(parent)
    , m_songsRequester(new HttpGetRequester(10000, this))
    , m_playlistsRequester(new HttpGetRequester(10000, this))
    , m_tracksRequester(new HttpGetRequester(10000, this))
{
    // Failures and time-outs leave the lists as they were; only the detail page, which waits for one playlist's
    // tracks, is told.
    connect(m_songsRequester, &HttpGetRequester::dataReceived, this, &Recommendation::onTopSongsData);
    connect(m_playlistsRequester, &HttpGetRequester::dataReceived, this, &Recommendation::onTopPlaylistsData);
    connect(m_tracksRequester, &HttpGetRequester::dataReceived, this, &Recommendation::onPlaylistTracksData);
    connect(m_tracksRequester, &HttpGetRequester::requestFailed, this, &Recommendation::onPlaylistTracksFailed);
    connect(m_tracksRequester, &HttpGetRequester::requestTimeout, this, &Recommendation::onPlaylistTracksFailed);
}

void Recommendation::fetchTopSongs()
{
    m_songsRequester->fetchData(serviceAddress(QStringLiteral("/top/song")));
}

void Recommendation::fetchTopPlaylists()
{
    m_playlistsRequester->fetchData(serviceAddress(QStringLiteral("/top/playlist?pagesize=6")));
}

void Recommendation::refreshTopPlaylists()
{
    static const QStringList categories = { QStringLiteral("0"), QStringLiteral("587"), QStringLiteral("583"),
        QStringLiteral("20"), QStringLiteral("577"), QStringLiteral("12"), QStringLiteral("35") };
    const QString category = categories.at(QRandomGenerator::global()->bounded(int(categories.size())));
    m_playlistsRequester->fetchData(serviceAddress(QStringLiteral("/top/playlist?pagesize=6&category_id=") + category));
    qCDebug(lcCatalogue).noquote() << "刷新歌单，分类 ID:" << category;
}

void Recommendation::fetchPlaylistTracks(const QString &globalCollectionId)
{
    m_requestedTracksId = globalCollectionId;
    // The id is one query value: percent-encoded, so an id holding "&" or "#" cannot add items or cut the query.
    m_tracksRequester->fetchData(serviceAddress(QStringLiteral("/playlist/track/all?")
        + Net::encodedQuery(
            { { QStringLiteral("id"), globalCollectionId }, { QStringLiteral("pagesize"), QStringLiteral("50") } })));
}

QString Recommendation::secondsToMinutesSeconds(int seconds) const
{
    return SongTime::fromSeconds(seconds);
}

void Recommendation::onTopSongsData(const QByteArray &data)
{
    const std::optional<QJsonObject> answer = parseAnswer(data, "Top songs JSON parse error:");
    if (!answer)
        return;
    m_topSongs = Catalogue::mapEach(arrayMember(*answer, "data"), &topSongMap);
    Q_EMIT topSongsChanged();
    qCDebug(lcCatalogue) << "热门推荐加载完成，共" << m_topSongs.size() << "首";
}

void Recommendation::onTopPlaylistsData(const QByteArray &data)
{
    const std::optional<QJsonObject> answer = parseAnswer(data, "Top playlists JSON parse error:");
    if (!answer)
        return;
    m_topPlaylists = Catalogue::mapEach(arrayMember(objectMember(*answer, "data"), "special_list"), &playlistMap);
    Q_EMIT topPlaylistsChanged();
    qCDebug(lcCatalogue) << "精选歌单加载完成，共" << m_topPlaylists.size() << "个";
}

void Recommendation::onPlaylistTracksData(const QByteArray &data)
{
    const std::optional<QJsonObject> answer = parseAnswer(data, "Playlist tracks JSON parse error:");
    if (!answer) {
        onPlaylistTracksFailed();
        return;
    }
    m_playlistTracks = Catalogue::mapEach(arrayMember(objectMember(*answer, "data"), "songs"), &trackMap);
    m_playlistTracksId = m_requestedTracksId;
    Q_EMIT playlistTracksChanged();
    qCDebug(lcCatalogue) << "歌单曲目加载完成，共" << m_playlistTracks.size() << "首";
}

void Recommendation::onPlaylistTracksFailed()
{
    Q_EMIT playlistTracksFailed(m_requestedTracksId);
}
