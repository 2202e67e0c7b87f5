#include "soundshaper.h"

#include "player/playbackengine.h"
#include "soundsettings.h"

#include <QFileInfo>

SoundShaper::SoundShaper(SoundSettings &settings, PlaybackEngine &engine, CurrentFile currentFile, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(engine)
    , m_currentFile(std::move(currentFile))
{
    m_arrivalCheck.setInterval(2000);
    connect(&m_arrivalCheck, &QTimer::timeout, this, &SoundShaper::followSong);
    connect(&m_settings, &SoundSettings::filtersChanged, this, &SoundShaper::applyFilters);
    connect(&m_settings, &SoundSettings::filterCommands, this, [this](const QList<QByteArrayList> &commands) {
        for (const QByteArrayList &command : commands)
            m_engine.sendFilterCommand(command);
    });
    connect(&m_settings, &SoundSettings::gaplessChanged, this, [this] { m_engine.setGapless(m_settings.gapless()); });
    connect(&m_settings, &SoundSettings::loudnessChanged, this, &SoundShaper::followSong);
    connect(&m_engine, &PlaybackEngine::loaded, this, &SoundShaper::followSong);
    connect(&m_engine, &PlaybackEngine::advanced, this, &SoundShaper::followSong);
    connect(&m_meter, &LoudnessMeter::measured, this, &SoundShaper::followSong);
    m_engine.setGapless(m_settings.gapless());
    applyFilters();
    followSong();
}

bool SoundShaper::levelling() const
{
    return m_settings.loudnessMode() != QLatin1String("off");
}

void SoundShaper::applyFilters()
{
    m_engine.setAudioFilters(m_settings.audioFilters());
}

void SoundShaper::followSong()
{
    double gain = 0;
    bool waiting = false;
    if (levelling()) {
        const QString file = m_currentFile ? m_currentFile() : QString();
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            if (const auto lufs = m_meter.known(file))
                gain = SoundSettings::targetLoudnessLufs - *lufs;
            else
                m_meter.measure(file);
        } else {
            waiting = !file.isEmpty();
        }
        const QUrl next = m_engine.nextSource();
        if (next.isLocalFile())
            m_meter.measure(next.toLocalFile());
        gain += m_settings.preampDb();
    }
    if (waiting)
        m_arrivalCheck.start();
    else
        m_arrivalCheck.stop();
    if (gain != m_untaggedGainDb) {
        m_untaggedGainDb = gain;
        Q_EMIT untaggedGainChanged(gain);
    }
    applyLoudness();
}

void SoundShaper::applyLoudness()
{
    const QString mode = m_settings.loudnessMode();
    const QByteArray replayGain = mode == QLatin1String("album") ? "album" : mode == QLatin1String("track") ? "track" : "no";
    m_engine.setLoudness(replayGain, SoundSettings::targetLoudnessLufs - replayGainReferenceLufs + m_settings.preampDb(),
        m_untaggedGainDb);
}
