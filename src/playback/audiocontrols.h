// The listener's volume, mute, playback speed and audio output. Volume, mute and the output are kept in the settings
// store and come back at the next start; the speed lasts for the run and is 1.0 while the room decides the playback
// (together mode).
#pragma once

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantList>

class PlaybackEngine;
class PlaylistManager;

class AudioControls : public QObject
{
    Q_OBJECT
    // 0 to 100, as the slider shows it.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(QString rateText READ rateText NOTIFY rateChanged)
    Q_PROPERTY(bool rateAdjustable READ isRateAdjustable NOTIFY rateChanged)
    Q_PROPERTY(QVariantList rates READ rateList CONSTANT)
    // The system's outputs as maps of "name" and "description", and the chosen one's name ("" follows the system).
    Q_PROPERTY(QVariantList outputs READ outputList NOTIFY outputsChanged)
    Q_PROPERTY(QString output READ output WRITE setOutput NOTIFY outputChanged)

public:
    static constexpr int defaultVolume = 100;
    static constexpr int wheelStep = 5;

    explicit AudioControls(PlaylistManager *playlist, QObject *parent = nullptr);

    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    void setVolume(int volume);
    void setMuted(bool muted);
    // The rate that plays: the one chosen, or 1.0 in together mode.
    double rate() const;
    QString rateText() const;
    bool isRateAdjustable() const;
    QList<double> rates() const { return m_rates; }
    QVariantList rateList() const;
    QVariantList outputList() const;
    QString output() const { return m_output; }
    void setOutput(const QString &name);

    Q_INVOKABLE void toggleMuted() { setMuted(!m_muted); }
    // A wheel turn over the volume glyph: positive steps louder, negative quieter, wheelStep per step.
    Q_INVOKABLE void stepVolume(int steps);
    // The speed button: the next offered rate, wrapping round. Does nothing in together mode.
    Q_INVOKABLE void cycleRate();
    Q_INVOKABLE void setRate(double rate);

    // The output level for a slider position: a slider moves loudness evenly, the output takes a linear factor.
    static float outputLevel(int volume);

Q_SIGNALS:
    void volumeChanged();
    void mutedChanged();
    void rateChanged();
    void outputsChanged();
    void outputChanged();

private:
    void applyVolume();
    void applyRate();

    PlaylistManager *m_playlist;
    PlaybackEngine *m_engine;
    QSettings m_settings;
    QList<double> m_rates;
    int m_volume = defaultVolume;
    bool m_muted = false;
    double m_chosenRate = 1.0;
    QString m_output;
};
