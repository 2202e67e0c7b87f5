// Puts the listener's sound settings into the player: the equaliser's filters (rebuilt when it goes on or off,
// changed live otherwise), gapless playback, and loudness levelling. A song with ReplayGain tags is levelled by mpv
// from its tags; one without them gets the gain that brings its measured EBU R128 loudness to the target, once its
// cached file has been measured (the next song of the play order is measured ahead, so that it starts levelled).
#pragma once

#include "player/loudnessmeter.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class PlaybackEngine;
class SoundSettings;

class SoundShaper : public QObject
{
    Q_OBJECT

public:
    // The cached file of the song playing (it may not exist yet while the song arrives).
    using CurrentFile = std::function<QString()>;

    // ReplayGain's tags are relative to −18 LUFS.
    static constexpr double replayGainReferenceLufs = -18.0;

    SoundShaper(SoundSettings &settings, PlaybackEngine &engine, CurrentFile currentFile, QObject *parent = nullptr);

    // The gain for the song playing when it has no tags, in dB, pre-amp included; 0 while it is unknown.
    double untaggedGainDb() const { return m_untaggedGainDb; }
    LoudnessMeter &meter() { return m_meter; }

Q_SIGNALS:
    void untaggedGainChanged(double gainDb);

private:
    void applyFilters();
    void applyLoudness();
    void followSong();
    bool levelling() const;

    SoundSettings &m_settings;
    PlaybackEngine &m_engine;
    CurrentFile m_currentFile;
    LoudnessMeter m_meter;
    // Looks again for the cached file of a song that is still arriving.
    QTimer m_arrivalCheck;
    double m_untaggedGainDb = 0;
};
