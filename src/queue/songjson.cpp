/*
 * Converts between SongInfo and the JSON objects and variant maps that carry songs, field by
 * field. songToJson and songFromJson use the same seven keys, so a round trip loses only the lyric
 * and the two added-by fields. Catalogue maps and room entries call the title `songname` instead,
 * and room entries call the cover `cover_url`.
 */
#include "songjson.h"

#include "net/serviceurl.h"

QJsonObject songToJson(const SongInfo &song)
{
    return QJsonObject { { QStringLiteral("title"), song.title }, { QStringLiteral("songhash"), song.songhash },
        { QStringLiteral("url"), song.url }, { QStringLiteral("singername"), song.singername },
        { QStringLiteral("union_cover"), song.union_cover }, { QStringLiteral("album_name"), song.album_name },
        { QStringLiteral("duration"), song.duration } };
}

// A key that is absent or holds something other than a string leaves its field empty.
SongInfo songFromJson(const QJsonObject &object)
{
    SongInfo song;
    song.title = object.value(QStringLiteral("title")).toString();
    song.songhash = object.value(QStringLiteral("songhash")).toString();
    song.url = object.value(QStringLiteral("url")).toString();
    song.singername = object.value(QStringLiteral("singername")).toString();
    song.union_cover = object.value(QStringLiteral("union_cover")).toString();
    song.album_name = object.value(QStringLiteral("album_name")).toString();
    song.duration = object.value(QStringLiteral("duration")).toString();
    return song;
}

QVariantMap songToShownMap(const SongInfo &song)
{
    QVariantMap map = songToJson(song).toVariantMap();
    map.remove(QStringLiteral("url"));
    return map;
}

SongInfo songFromCatalogueMap(const QVariantMap &map)
{
    // QVariant converts while reading, so a numeric duration of 215 becomes "215".
    const auto text = [&map](const char *key) { return map.value(QLatin1String(key)).toString(); };
    return makeSongInfo(text("songname"), text("songhash"), text("singername"), text("union_cover"),
        text("album_name"), text("duration"));
}

SongInfo songFromRoomEntry(const QJsonObject &entry)
{
    // QJsonValue does not convert: a duration sent as the number 215 gives an empty text here.
    const auto text = [&entry](const char *key) { return entry.value(QLatin1String(key)).toString(); };
    SongInfo song;
    song.title = text("songname");
    song.songhash = text("songhash");
    song.singername = text("singername");
    song.album_name = text("album_name");
    song.duration = text("duration");
    song.union_cover = Net::webUrlOrEmpty(text("cover_url"));
    song.added_by_nickname = text("added_by_nickname");
    song.added_by_avatar = Net::webUrlOrEmpty(text("added_by_avatar"));
    return song;
}
