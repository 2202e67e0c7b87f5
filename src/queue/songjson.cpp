#include "songjson.h"

QJsonObject songToJson(const SongInfo &song)
{
    return QJsonObject { { QStringLiteral("title"), song.title }, { QStringLiteral("songhash"), song.songhash },
        { QStringLiteral("url"), song.url }, { QStringLiteral("singername"), song.singername },
        { QStringLiteral("union_cover"), song.union_cover }, { QStringLiteral("album_name"), song.album_name },
        { QStringLiteral("duration"), song.duration } };
}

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
