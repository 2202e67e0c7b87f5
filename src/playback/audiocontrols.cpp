#include "audiocontrols.h"

#include "net/serviceendpoints.h"
#include "player/playbackengine.h"
#include "player/playbackrates.h"
#include "playlistmanager.h"

#include <cmath>

namespace {

const QString volumeKey = QStringLiteral("volume");
const QString mutedKey = QStringLiteral("muted");
const QString outputKey = QStringLiteral("audioOutput");

} // namespace

AudioControls::AudioControls(PlaylistManager *playlist, QObject *parent)
    : QObject(parent)
    , m_playlist(playlist)
    , m_engine(playlist->engine())
    , m_settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
          QString::fromLatin1(ServiceEndpoints::settingsApplication))
{
    m_volume = qBound(0, m_settings.value(volumeKey, defaultVolume).toInt(), 100);
    m_muted = m_settings.value(mutedKey, false).toBool();
    m_rates = PlaybackRates::offered([this](double rate) { return m_engine->acceptsPlaybackRate(rate); });
    applyVolume();
    m_output = m_settings.value(outputKey).toString();
    m_engine->setOutput(m_output);
    connect(m_engine, &PlaybackEngine::outputsChanged, this, &AudioControls::outputsChanged);
    connect(m_playlist, &PlaylistManager::playlist_typeChanged, this, [this] {
        applyRate();
        Q_EMIT rateChanged();
    });
}

void AudioControls::setVolume(int volume)
{
    volume = qBound(0, volume, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    m_settings.setValue(volumeKey, volume);
    applyVolume();
    Q_EMIT volumeChanged();
}

void AudioControls::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    m_settings.setValue(mutedKey, muted);
    applyVolume();
    Q_EMIT mutedChanged();
}

void AudioControls::stepVolume(int steps)
{
    setVolume(m_volume + steps * wheelStep);
    if (steps > 0)
        setMuted(false);
}

double AudioControls::rate() const
{
    return isRateAdjustable() ? m_chosenRate : 1.0;
}

QString AudioControls::rateText() const
{
    return PlaybackRates::label(rate());
}

bool AudioControls::isRateAdjustable() const
{
    return m_playlist->getplaylist_type() != PlaylistManager::TOGETHER;
}

QVariantList AudioControls::rateList() const
{
    QVariantList list;
    for (const double rate : m_rates)
        list << rate;
    return list;
}

QVariantList AudioControls::outputList() const
{
    m_engine->wantOutputs(); // the list comes with outputsChanged once the player has started
    QVariantList list;
    for (const PlaybackEngine::Output &output : m_engine->outputs())
        list << QVariantMap { { QStringLiteral("name"), output.name },
            { QStringLiteral("description"), output.description } };
    return list;
}

// Kept even while the output is away (a headset unplugged): the player follows the system until it is back.
void AudioControls::setOutput(const QString &name)
{
    if (name == m_output)
        return;
    m_output = name;
    if (name.isEmpty())
        m_settings.remove(outputKey);
    else
        m_settings.setValue(outputKey, name);
    m_engine->setOutput(name);
    Q_EMIT outputChanged();
}

void AudioControls::cycleRate()
{
    if (isRateAdjustable())
        setRate(PlaybackRates::next(m_chosenRate, m_rates));
}

void AudioControls::setRate(double rate)
{
    if (!m_rates.contains(rate) || rate == m_chosenRate)
        return;
    m_chosenRate = rate;
    applyRate();
    Q_EMIT rateChanged();
}

float AudioControls::outputLevel(int volume)
{
    // An even step of the slider is an even step of loudness: the inverse of 1 - e^(-x ln 100), as Qt's audio
    // classes convert a logarithmic volume.
    const double position = qBound(0, volume, 100) / 100.0;
    return position >= 1.0 ? 1.0f : float(-std::log(1.0 - position) / std::log(100.0));
}

void AudioControls::applyVolume()
{
    m_engine->setVolume(outputLevel(m_volume));
    m_engine->setMuted(m_muted);
}

void AudioControls::applyRate()
{
    m_engine->setPlaybackRate(rate());
}
