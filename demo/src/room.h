// One listen-together room: its members, song list, current song with the room's own play clock, chat relay and
// activity feed. It reacts to the members' requests and tells members what changed.
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

struct RoomMember
{
    int id = 0; // the connection, unique in the server
    QString userId;
    QString nickname;
    QString avatar;
};

struct RoomSong
{
    QString hash;
    QString title;
    QString singer;
    QString album;
    QString duration; // "m:ss"
    QString cover;
    QString url;
    qint64 lengthMs = 0;
    QString addedByUserId;
    QString addedByNickname;
    QString addedByAvatar;
};

// Room action codes of the wire protocol.
namespace RoomAction {
enum : int {
    currentSong = 200,
    next = 201,
    playByHash = 202,
    pause = 203,
    resume = 204,
    addSong = 205,
    removeSong = 206,
    moveUp = 207,
    songList = 208,
    songChanged = 209,
    songListChanged = 210,
    membersChanged = 211,
    memberList = 212,
    progress = 213,
    chat = 300,
    chatRelay = 301,
    activity = 302,
    malformed = 400,
};
}

class Room : public QObject
{
    Q_OBJECT

public:
    // Delivers one serialised message to one member.
    using Sender = std::function<void(int memberId, const QString &message)>;
    // What the server knows of a song hash: url, length and display texts; nothing for an unknown song.
    using SongResolver = std::function<std::optional<RoomSong>(const QString &hash)>;

    struct Settings
    {
        int progressIntervalMs = 3000;
        int maxSongs = 200;
        int maxChatLength = 500;
        int activityKept = 100;
        int activitySent = 20;
        // false: no play clock in milliseconds, as older room servers.
        bool sendsClock = true;
        // With the clock, a song change and a resume start this far ahead of now, announced as play_at_ms, so
        // that the members have the message and the sound in time to start together.
        int startLeadMs = 300;
    };

    Room(const QString &id, Sender sender, SongResolver resolver, Settings settings, QObject *parent = nullptr);

    QString id() const { return m_id; }
    bool isEmpty() const { return m_members.isEmpty(); }
    // Distinct users, as the room list shows them; one user may be connected more than once.
    int memberCount() const;
    int connectionCount() const { return int(m_members.size()); }
    // The entry of the HTTP room list.
    QJsonObject listEntry() const;

    void join(const RoomMember &member);
    void leave(int memberId);
    void handle(int memberId, int action, const QJsonObject &params);
    void refuse(int memberId, int action, const QString &message) const;

    static QJsonObject errorMessage(int action, const QString &message);

private:
    const RoomMember *member(int memberId) const;
    qint64 positionMs() const;
    static double fractionOf(const RoomSong &song, qint64 positionMs);
    void addTiming(QJsonObject &state, const RoomSong &song, qint64 positionMs) const;
    // A start or resume playing takes effect startLeadMs from now; a pause at once.
    void setClock(qint64 positionMs, bool playing, bool withLead = false);
    void startSong(int index);
    void stopSongs();
    void advanceAtEnd();

    void sendCurrentSong(int memberId);
    void next(const RoomMember &by);
    void playByHash(const RoomMember &by, const QJsonObject &params);
    void setPlaying(const RoomMember &by, bool playing);
    void addSong(const RoomMember &by, const QJsonObject &params);
    void removeSong(const RoomMember &by, const QJsonObject &params);
    void moveUp(const RoomMember &by, const QJsonObject &params);
    void relayChat(const RoomMember &by, const QJsonObject &params);

    // The position of the song a request names; refuses the request (and gives -1) when there is no such song.
    int requestedSong(const RoomMember &by, int action, const QJsonObject &params) const;
    int indexOf(const QString &hash) const;
    QJsonObject songInfo(const RoomSong &song, qint64 positionMs, bool playing) const;
    QJsonObject currentSongInfo() const;
    QJsonArray playlist() const;
    QJsonObject memberList(int action) const;
    void recordActivity(const QString &userId, const QString &nickname, const QString &avatar, const QString &message);
    void recordActivity(const RoomMember &by, const QString &message);
    QJsonObject recentActivity() const;

    void send(int memberId, const QJsonObject &message) const;
    void broadcast(const QJsonObject &message) const;
    void broadcastSongChange();
    void broadcastSongList(const std::optional<QJsonObject> &songInfo);
    void broadcastProgress();

    QString m_id;
    Sender m_sender;
    SongResolver m_resolver;
    Settings m_settings;
    QList<RoomMember> m_members; // in order of joining
    QList<RoomSong> m_songs;
    int m_current = -1;
    bool m_playing = false;
    qint64 m_positionAtMark = 0;
    qint64 m_markMs = 0; // on m_clock; ahead of now while a start is announced
    qint64 m_playAtMs = 0; // the same moment on the server's clock, as announced
    QElapsedTimer m_clock;
    mutable qint64 m_seq = 0; // counts the play states sent
    QTimer m_progressTimer;
    QTimer m_endTimer;
    QList<QJsonObject> m_activity; // newest first
};
