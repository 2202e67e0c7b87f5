// What the user may do with playback now, and doing it: play and pause, next, previous and seek. On the user's own
// queue they act on the player; in a listen-together room the room decides, so play, pause and next become requests
// to the room and previous and seek do nothing. The one home of these rules for every transport: the player bar,
// the playing page, the room page and the desktop's media controls. It also keeps the play mode of the user's
// queue (列表循环, 单曲循环, 随机播放, 顺序播放) in the settings store; in a room the room's order holds.
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlaylistManager;
class WebSocketClient;

class Transport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player's transport is made with its queue")
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY changed)
    Q_PROPERTY(bool canSeek READ canSeek NOTIFY changed)
    Q_PROPERTY(PlayMode playMode READ playMode WRITE setPlayMode NOTIFY playModeChanged)
    // The mode's name as the user reads it: "列表循环", "单曲循环", "随机播放", "顺序播放".
    Q_PROPERTY(QString playModeName READ playModeName NOTIFY playModeChanged)
    // Whether the user may change the mode: not in a room.
    Q_PROPERTY(bool canChangePlayMode READ canChangePlayMode NOTIFY changed)

public:
    // As PlayOrder::Mode.
    enum PlayMode { Loop, RepeatOne, Shuffle, Sequential };
    Q_ENUM(PlayMode)

    explicit Transport(PlaylistManager &player, QObject *parent = nullptr);

    // The room session that takes the requests in together mode; may be null, and may go away.
    void setRoom(WebSocketClient *room);

    bool inRoom() const;
    // Play and pause: a song of the user's queue, or the room's song while there is a room to ask.
    bool canPlay() const;
    // In 顺序播放 the last song has no next one.
    bool canGoNext() const;
    bool canGoPrevious() const;
    // Only on the user's own queue, and once the song's length is known.
    bool canSeek() const;

    // The play button: pauses what plays, plays what is paused.
    Q_INVOKABLE void playPause();
    // Plays what is paused; with nothing loaded, the current song, or the first. Nothing while playing.
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // To a fraction of the song, from a seek bar, when it canSeek; a paused song plays on from there.
    Q_INVOKABLE void seek(double fraction);
    // To a position in milliseconds; the play state stays as it is.
    void seekTo(qint64 positionMs);

    PlayMode playMode() const;
    // Kept in the settings store at once; nothing in a room.
    void setPlayMode(PlayMode mode);
    QString playModeName() const;
    bool canChangePlayMode() const { return !inRoom(); }
    // The play-mode button: 列表循环 → 单曲循环 → 随机播放 → 顺序播放 → 列表循环.
    Q_INVOKABLE void cyclePlayMode();

Q_SIGNALS:
    // Any of the can... values may have changed.
    void changed();
    void playModeChanged();

private:
    PlaylistManager &m_player;
    QPointer<WebSocketClient> m_room;
};
