// The player on the desktop's media controls: MPRIS 2 on the session bus, so that media keys, the desktop's media
// widget and phone remotes drive the player and show what it plays.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class AudioControls;
class PlaylistManager;
class Transport;

class NowPlayingMediaController : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    static constexpr char serviceName[] = "org.mpris.MediaPlayer2.korvelmusic";
    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
    static constexpr char rootInterface[] = "org.mpris.MediaPlayer2";
    static constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";

    NowPlayingMediaController(PlaylistManager *playlist, AudioControls *audio, QObject *parent = nullptr);
    ~NowPlayingMediaController() override;

    // What Raise and Quit do: the tray's show-window and quit paths.
    void setWindowActions(std::function<void()> raise, std::function<void()> quit);

    // Registers the object and the bus name; false, with one line logged, when there is no bus or the name is taken.
    bool publish(const QDBusConnection &bus);

    // org.mpris.MediaPlayer2
    bool canQuit() const { return bool(m_quit); }
    bool canRaise() const { return bool(m_raise); }
    void raise();
    void quit();

    // org.mpris.MediaPlayer2.Player. A call that moves playback and comes while the last run's song is being put
    // back (media keys and widgets call as soon as the name appears) is carried out once it is back.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qint64 positionUs() const;
    double volume() const;
    void setVolume(double volume);
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const { return canPlay(); }
    bool canSeek() const;
    // The play mode as MPRIS names it: "None" (顺序播放), "Track" (单曲循环), "Playlist" (列表循环, and 随机播放,
    // which goes round too, with Shuffle true). In a room the room's queue goes round: "Playlist", no shuffle, and
    // setting either does nothing.
    QString loopStatus() const;
    // Another text than the three is refused as an invalid argument. "Playlist" keeps 随机播放 on.
    void setLoopStatus(const QString &status);
    bool shuffle() const;
    // Off goes back to 列表循环.
    void setShuffle(bool shuffle);
    double rate() const;
    // 0 pauses, as for Pause; any other rate the player does not offer is ignored.
    void setRate(double rate);
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seek(qint64 offsetUs);
    void setPosition(const QString &trackId, qint64 positionUs);

    AudioControls *audio() const { return m_audio; }

    // The object path of the song playing now, or MPRIS's NoTrack.
    QString trackId() const;

    // Answers the bus call being handled with an error instead of its reply.
    void refuseCall(QDBusError::ErrorType type, const QString &text) { sendErrorReply(type, text); }

Q_SIGNALS:
    void seeked(qint64 positionUs);

private:
    // Runs the call now, or keeps it for when the restore is over.
    void whenRestored(std::function<void()> call);
    void runDeferredCalls();
    void doStop();
    void doSeek(qint64 offsetUs);
    void doSetPosition(const QString &trackId, qint64 positionUs);
    // The bus's own error, or this text when the bus gave none.
    QString unavailableReason(const QString &fallback) const;
    void seekTo(qint64 positionMs);
    void watchPosition(qint64 positionMs);
    void schedulePropertiesChanged(const QStringList &properties);
    void sendPropertiesChanged();

    PlaylistManager *m_playlist;
    // Who may play, pause, go next and seek, and doing it, in either mode.
    Transport *m_transport;
    AudioControls *m_audio;
    std::function<void()> m_raise;
    std::function<void()> m_quit;
    QDBusConnection m_bus;
    bool m_published = false;
    bool m_stopped = false;
    QStringList m_changed; // player properties waiting to be announced
    QTimer m_announceTimer;
    qint64 m_lastPositionMs = 0;
    qint64 m_lastPositionAt = 0;
    QList<std::function<void()>> m_deferredCalls;
    QTimer m_deferredCallsTimer;
};
