// The media player of the run: one QMediaPlayer with one audio output, the source it plays (a cached file or a
// stream that is still arriving), its status, position and length, seeks, buffering, and the audio device.
#pragma once

#include "audiostream.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

class PlaybackEngine : public QObject
{
    Q_OBJECT

public:
    explicit PlaybackEngine(QObject *parent = nullptr);
    ~PlaybackEngine() override;

    // A new source replaces the current one at once for every reader of this interface; the backend gets it once it
    // has settled after the previous one, and of several switches in a row only the last. Both return false when the
    // song should play but no audio device exists (it then plays when one appears).
    bool playFile(const QString &path, bool play);
    bool playStream(std::shared_ptr<AudioStream> stream, const QUrl &name, bool play);
    void clear();

    bool play();
    void pause();
    // Seeks in the current source once it has loaded; in a stream, once the bytes there have arrived.
    void seek(qint64 positionMs);
    // Seeks to a fraction of the length once the length is known.
    void seekFraction(double fraction);

    // Output level as a linear factor 0 to 1, and mute apart from it, so that unmuting restores the level.
    void setVolume(float level);
    void setMuted(bool muted);
    float volume() const;
    bool isMuted() const;
    // Kept across sources. acceptsPlaybackRate asks the backend whether it takes a rate, leaving the current one.
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }
    bool acceptsPlaybackRate(double rate);

    QUrl source() const { return m_source; }
    bool hasSource() const { return !m_source.isEmpty(); }
    quint64 sourceId() const { return m_sourceId; }
    std::shared_ptr<AudioStream> stream() const { return m_stream; }
    bool isPlaying() const;
    bool wantsToPlay() const { return m_wantsToPlay; }
    bool isBuffering() const { return m_buffering; }
    qint64 position() const;
    qint64 duration() const;
    QMediaPlayer::MediaStatus mediaStatus() const;

    // Where the backend's reports come in; one about a source that has been replaced meanwhile is dropped.
    void handlePlayerError(quint64 sourceId, QMediaPlayer::Error error, const QString &errorString);
    void handleMediaStatus(quint64 sourceId, QMediaPlayer::MediaStatus status);

Q_SIGNALS:
    void positionChanged(qint64 position);
    void loaded();
    void durationChanged(qint64 duration);
    void ended();
    void failed(QMediaPlayer::Error error, const QString &errorString);
    void bufferingChanged(bool buffering);
    // Playback began after waiting for an audio device.
    void outputStarted();

private:
    bool setSource(const QUrl &name, std::shared_ptr<QFile> file, std::shared_ptr<AudioStream> stream, bool play);
    void leaveSource();
    void applySource();
    bool startOutput();
    void startOutputWhenDeviceAppears();
    void applyPendingSeek();
    bool bytesArrivedFor(qint64 positionMs) const;
    void seekNow(qint64 positionMs);
    void watchBuffering();
    void setBuffering(bool buffering);
    qint64 resumeAheadFor() const;

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audioOutput = nullptr;
    QMediaDevices m_mediaDevices;
    QUrl m_source;
    quint64 m_sourceId = 0;
    quint64 m_appliedId = 0; // the source the backend has
    // The source asked for, and the device the backend reads, which lives until the backend has the next one.
    std::shared_ptr<QFile> m_file;
    std::shared_ptr<AudioStream> m_stream;
    std::shared_ptr<QIODevice> m_backendDevice;
    QTimer m_applyTimer;
    QTimer m_bufferingTimer;
    qint64 m_lastApplyMs = -1;
    qint64 m_pendingSeek = -1;
    double m_pendingFraction = -1;
    double m_rate = 1.0;
    bool m_wantsToPlay = false;
    bool m_waitsForDevice = false;
    bool m_buffering = false;
    qint64 m_bufferingFrom = 0; // where the read waited that started the buffering
};
