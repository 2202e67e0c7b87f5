// The sleep timer (定时关闭): after a chosen number of minutes, or when the song playing comes to its end, the music
// fades out over five seconds and pauses, and the queue and position are saved as at a quit, so that the next start
// resumes there. The fade lowers the player's output only: the volume the listener set stays (the slider, the
// settings store and the desktop's media controls show it unchanged), and the next play sounds at it.
//
// The minutes run by the clock whether the song plays or not; at their end a paused player just stays paused. A
// pause during the fade ends the timer there. "播完当前歌曲" follows whatever song plays: a song the listener
// changes to is the one it waits for, and it holds in every play mode (单曲循环 does not start the song again); the
// song's last five seconds fade out, and the next song of the play order waits, paused at its start. In a listen-
// together room the room decides the playback: the timer cannot be set there, and joining a room cancels it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PlaylistManager;

class SleepTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sleep timer is made with the player")
    // Set: counting down, waiting for the song's end, or fading out.
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    // Set to stop at the end of the song playing rather than after some minutes.
    Q_PROPERTY(bool atSongEnd READ stopsAtSongEnd NOTIFY changed)
    // The minutes chosen (0 while inactive or at the song's end).
    Q_PROPERTY(int minutes READ minutes NOTIFY changed)
    Q_PROPERTY(bool fading READ isFading NOTIFY changed)
    // Whether the listener may set it now: not in a listen-together room.
    Q_PROPERTY(bool available READ isAvailable NOTIFY changed)
    // What is left, "mm:ss" (minutes past 59 as they are: "90:00"): of the minutes, or of the song; "00:00" while
    // fading and "" while inactive.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY remainingChanged)
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY remainingChanged)
    // The minutes offered: 15, 30, 45, 60 and 90.
    Q_PROPERTY(QVariantList choices READ choiceList CONSTANT)

public:
    static constexpr qint64 minuteMs = 60000;
    static constexpr qint64 fadeMs = 5000;

    explicit SleepTimer(PlaylistManager &player, QObject *parent = nullptr);

    bool isActive() const { return m_state != State::Off; }
    bool stopsAtSongEnd() const { return m_state == State::SongEnd; }
    int minutes() const { return m_state == State::Minutes || m_state == State::Fading ? m_minutes : 0; }
    bool isFading() const { return m_state == State::Fading; }
    bool isAvailable() const;
    qint64 remainingMs() const;
    QString remainingText() const;
    static QList<int> choices() { return { 15, 30, 45, 60, 90 }; }
    QVariantList choiceList() const;

    // Starts (or restarts) the countdown of `minutes` (1 to 1440); nothing in a room.
    Q_INVOKABLE void start(int minutes);
    // Pauses at the end of the song playing; nothing in a room.
    Q_INVOKABLE void startUntilSongEnd();
    // Stops the timer; a fade under way is undone at once and the song plays on at its volume.
    Q_INVOKABLE void cancel();

    // How long a minute and the fade last here, so that a test need not wait for minutes.
    void setTiming(qint64 minuteLengthMs, qint64 fadeLengthMs);

    // The player's part: the song playing has come to its end while the timer waits for that. The player has paused
    // (and put the next song in place); the timer ends, saving the queue.
    void songEndReached();

Q_SIGNALS:
    void changed();
    void remainingChanged();
    // The timer has paused the music (or found it paused) and saved the queue.
    void fired();

private:
    enum class State { Off, Minutes, SongEnd, Fading };

    void setState(State state);
    void stopTimers();
    void armCountdown();
    void minutesUp();
    void fadeStep();
    void followSongEnd();
    void finish();
    void restoreLevel();
    qint64 songRemainingMs() const;

    PlaylistManager &m_player;
    State m_state = State::Off;
    int m_minutes = 0;
    qint64 m_minuteLengthMs = minuteMs;
    qint64 m_fadeLengthMs = fadeMs;
    QTimer m_deadline;
    QTimer m_countdown; // once a shown second; the deadline itself is m_deadline
    QTimer m_fadeTimer;
    QElapsedTimer m_fadeClock;
};
