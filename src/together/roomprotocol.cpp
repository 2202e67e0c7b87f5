#include "roomprotocol.h"

#include "net/serviceurl.h"
#include "text/songtime.h"

#include <QJsonDocument>
#include <QStringList>

namespace RoomProtocol {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

bool readFlag(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() != 0;
}

SongInfo readSongInfo(const QJsonObject &data)
{
    SongInfo song;
    song.songhash = text(data, "songhash");
    song.songUrl = Net::webUrlOrEmpty(text(data, "song_url"));
    song.songname = text(data, "songname");
    song.singername = text(data, "singername");
    song.coverUrl = Net::webUrlOrEmpty(text(data, "cover_url"));
    song.albumName = text(data, "album_name");
    song.duration = text(data, "duration");
    song.playedPercent = data.value(QLatin1String("played_percent")).toDouble();
    song.isPlaying = readFlag(data.value(QLatin1String("is_playing")));
    song.timing = readTiming(data);
    return song;
}

PlayProgress readProgress(const QJsonObject &data)
{
    return { text(data, "songhash"), data.value(QLatin1String("played_percent")).toDouble(),
        readFlag(data.value(QLatin1String("is_playing"))), readTiming(data) };
}

RoomTiming readTiming(const QJsonObject &data)
{
    const QJsonValue position = data.value(QLatin1String("position_ms"));
    const QJsonValue serverTime = data.value(QLatin1String("server_time_ms"));
    const QJsonValue seq = data.value(QLatin1String("seq"));
    RoomTiming timing;
    timing.present = position.isDouble() && serverTime.isDouble();
    timing.positionMs = qMax<qint64>(0, qint64(position.toDouble()));
    timing.serverTimeMs = qint64(serverTime.toDouble());
    timing.durationMs = qMax<qint64>(0, qint64(data.value(QLatin1String("duration_ms")).toDouble()));
    timing.seq = seq.isDouble() ? qint64(seq.toDouble()) : -1;
    const QJsonValue playAt = data.value(QLatin1String("play_at_ms"));
    timing.playAtMs = playAt.isDouble() && playAt.toDouble() > 0 ? qint64(playAt.toDouble()) : -1;
    return timing;
}

QJsonObject request(const QString &userid, int action, const QJsonObject &params)
{
    QJsonObject message { { QStringLiteral("userid"), userid }, { QStringLiteral("action"), action } };
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    return message;
}

QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString toText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

qint64 songLengthMs(const QString &duration)
{
    return SongTime::toMs(duration);
}

} // namespace RoomProtocol
