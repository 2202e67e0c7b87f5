// The room server's wire format: action codes, the request envelope, and the song information and progress that
// the server broadcasts, read into plain values.
#pragma once

#include <QJsonObject>
#include <QString>

namespace RoomProtocol {

// The integer "action" of every room message.
enum Action : int {
    CurrentSong = 200,
    PlayNext = 201,
    PlayByHash = 202,
    Pause = 203,
    Resume = 204,
    AddSong = 205,
    RemoveSong = 206,
    MoveUp = 207,
    SongList = 208,
    SongChanged = 209,
    SongListChanged = 210,
    MembersChanged = 211,
    MemberList = 212,
    Progress = 213,
    Chat = 300,
    ChatRelay = 301,
    Activity = 302,
};

// The room's play clock in milliseconds, sent by newer room servers beside the fraction; absent from older ones.
struct RoomTiming
{
    bool present = false; // position_ms and server_time_ms both arrived
    qint64 positionMs = 0;
    qint64 serverTimeMs = 0;
    qint64 durationMs = 0;
    qint64 seq = -1; // -1: not sent
    // A start or resume announced for this server time: until then the room stands at positionMs. -1: not sent.
    qint64 playAtMs = -1;
};

// A song as the room describes it. URLs that are not http or https come from other members and are dropped.
struct SongInfo
{
    QString songhash;
    QString songUrl;
    QString songname;
    QString singername;
    QString coverUrl;
    QString albumName;
    QString duration;
    double playedPercent = 0;
    bool isPlaying = false;
    RoomTiming timing;
};

struct PlayProgress
{
    QString songhash;
    double playedPercent = 0;
    bool isPlaying = false;
    RoomTiming timing;
};

RoomTiming readTiming(const QJsonObject &data);

SongInfo readSongInfo(const QJsonObject &data);
PlayProgress readProgress(const QJsonObject &data);

// {"userid", "action", "params"}; params only when not empty.
QJsonObject request(const QString &userid, int action, const QJsonObject &params = QJsonObject());

// A text frame as a JSON object; anything else gives an empty object.
QJsonObject parseObject(const QString &text);
QString toText(const QJsonObject &object);

// The length of a song from its "duration" text ("m:ss" or seconds); 0 when it is neither.
qint64 songLengthMs(const QString &duration);

// "is_playing": any number but 0 means playing; 0 and anything that is not a number mean paused.
bool readFlag(const QJsonValue &value);

} // namespace RoomProtocol
