// The sound a listener shapes, as the settings page shows it and the settings store keeps it: gapless playback,
// loudness levelling (off, per track or per album, with a pre-amp) and the equaliser (on or off, a preset or the
// user's own gains). It tells the player what to do through its signals; values read back from the store are checked
// and a damaged one falls back to its default.
#pragma once

#include "player/audiofilterchain.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariantList>

class SoundSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool gapless READ gapless WRITE setGapless NOTIFY gaplessChanged)
    // "off", "track" or "album".
    Q_PROPERTY(QString loudnessMode READ loudnessMode WRITE setLoudnessMode NOTIFY loudnessChanged)
    Q_PROPERTY(double preampDb READ preampDb WRITE setPreampDb NOTIFY loudnessChanged)
    Q_PROPERTY(bool equaliserOn READ equaliserOn WRITE setEqualiserOn NOTIFY equaliserChanged)
    // A preset's key ("flat", "pop", ...) or "user".
    Q_PROPERTY(QString preset READ preset NOTIFY equaliserChanged)
    // The ten gains in dB, 31 Hz first.
    Q_PROPERTY(QVariantList gains READ gainList NOTIFY equaliserChanged)
    Q_PROPERTY(QVariantList presets READ presetList CONSTANT)
    Q_PROPERTY(QVariantList bandFrequencies READ frequencyList CONSTANT)

public:
    static constexpr double targetLoudnessLufs = -14.0;
    static constexpr double minimumPreampDb = -12.0;
    static constexpr double maximumPreampDb = 12.0;
    static inline const QString userPreset = QStringLiteral("user");

    explicit SoundSettings(QObject *parent = nullptr);

    bool gapless() const { return m_gapless; }
    void setGapless(bool gapless);
    QString loudnessMode() const { return m_loudnessMode; }
    void setLoudnessMode(const QString &mode);
    double preampDb() const { return m_preampDb; }
    void setPreampDb(double db);
    bool equaliserOn() const { return m_equaliserOn; }
    void setEqualiserOn(bool on);
    QString preset() const { return m_preset; }
    AudioFilterChain::Gains gains() const { return m_gains; }
    QVariantList gainList() const;
    QVariantList presetList() const;
    QVariantList frequencyList() const;

    // Takes a preset's gains (or the user's own for "user") and turns the equaliser on.
    Q_INVOKABLE void choosePreset(const QString &key);
    // One band moved by the user: the gains become the user's own preset.
    Q_INVOKABLE void setBand(int band, double gainDb);

    // What the player applies: mpv's "af" text, and the live commands from the gains it has now.
    QByteArray audioFilters() const;

Q_SIGNALS:
    void gaplessChanged();
    void loudnessChanged();
    void equaliserChanged();
    // The filter chain must be rebuilt (the equaliser went on or off).
    void filtersChanged();
    // A running chain takes these commands, in order.
    void filterCommands(const QList<QByteArrayList> &commands);

private:
    void load();
    void storeEqualiser();
    void applyGains(const AudioFilterChain::Gains &gains, const QString &preset);

    QSettings m_settings;
    bool m_gapless = true;
    QString m_loudnessMode = QStringLiteral("off");
    double m_preampDb = 0;
    bool m_equaliserOn = false;
    QString m_preset = QStringLiteral("flat");
    AudioFilterChain::Gains m_gains {};
    AudioFilterChain::Gains m_userGains {};
};
