#include "soundsettings.h"
#include "settingslog.h"

#include "net/serviceendpoints.h"

#include <QStringList>

#include <cmath>

namespace {

const QString gaplessKey = QStringLiteral("gaplessPlayback");
const QString loudnessModeKey = QStringLiteral("loudnessMode");
const QString preampKey = QStringLiteral("loudnessPreampDb");
const QString equaliserOnKey = QStringLiteral("equalizerEnabled");
const QString presetKey = QStringLiteral("equalizerPreset");
const QString userGainsKey = QStringLiteral("equalizerUserGains");

const QStringList loudnessModes { QStringLiteral("off"), QStringLiteral("track"), QStringLiteral("album") };

// "true"/"false" as the store writes them, or the fallback for anything else.
bool storedBool(const QVariant &value, bool fallback)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

// Ten numbers within ±12 dB separated by commas, or nothing.
std::optional<AudioFilterChain::Gains> storedGains(const QVariant &value)
{
    const QStringList parts = value.toString().split(QLatin1Char(','));
    if (parts.size() != AudioFilterChain::bandCount)
        return std::nullopt;
    AudioFilterChain::Gains gains {};
    for (int band = 0; band < AudioFilterChain::bandCount; ++band) {
        bool ok = false;
        gains[band] = parts[band].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(gains[band]) || std::abs(gains[band]) > AudioFilterChain::maximumGainDb)
            return std::nullopt;
    }
    return AudioFilterChain::bounded(gains);
}

QString gainsText(const AudioFilterChain::Gains &gains)
{
    QStringList parts;
    for (double gain : gains)
        parts << QString::number(gain, 'f', 1);
    return parts.join(QLatin1Char(','));
}

} // namespace

SoundSettings::SoundSettings(QObject *parent)
    : QObject(parent)
    , m_settings(QString::fromLatin1(ServiceEndpoints::settingsOrganisation),
          QString::fromLatin1(ServiceEndpoints::settingsApplication))
{
    load();
}

void SoundSettings::load()
{
    m_gapless = storedBool(m_settings.value(gaplessKey), true);
    const QString mode = m_settings.value(loudnessModeKey).toString();
    m_loudnessMode = loudnessModes.contains(mode) ? mode : QStringLiteral("off");
    bool ok = false;
    const double preamp = m_settings.value(preampKey).toString().toDouble(&ok);
    m_preampDb = ok && std::isfinite(preamp) && preamp >= minimumPreampDb && preamp <= maximumPreampDb ? preamp : 0.0;
    m_equaliserOn = storedBool(m_settings.value(equaliserOnKey), false);
    m_userGains = storedGains(m_settings.value(userGainsKey)).value_or(AudioFilterChain::Gains {});
    const QString preset = m_settings.value(presetKey).toString();
    if (preset == userPreset) {
        m_preset = userPreset;
        m_gains = m_userGains;
    } else if (const auto gains = AudioFilterChain::presetGains(preset)) {
        m_preset = preset;
        m_gains = *gains;
    } else {
        m_preset = QStringLiteral("flat");
        m_gains = {};
    }
}

void SoundSettings::setGapless(bool gapless)
{
    if (gapless == m_gapless)
        return;
    m_gapless = gapless;
    m_settings.setValue(gaplessKey, gapless);
    Q_EMIT gaplessChanged();
}

void SoundSettings::setLoudnessMode(const QString &mode)
{
    if (!loudnessModes.contains(mode) || mode == m_loudnessMode)
        return;
    m_loudnessMode = mode;
    m_settings.setValue(loudnessModeKey, mode);
    Q_EMIT loudnessChanged();
}

void SoundSettings::setPreampDb(double db)
{
    if (!std::isfinite(db))
        return;
    db = std::round(std::clamp(db, minimumPreampDb, maximumPreampDb) * 10.0) / 10.0;
    if (db == m_preampDb)
        return;
    m_preampDb = db;
    m_settings.setValue(preampKey, db);
    Q_EMIT loudnessChanged();
}

void SoundSettings::setEqualiserOn(bool on)
{
    if (on == m_equaliserOn)
        return;
    m_equaliserOn = on;
    m_settings.setValue(equaliserOnKey, on);
    Q_EMIT equaliserChanged();
    Q_EMIT filtersChanged();
}

QVariantList SoundSettings::gainList() const
{
    QVariantList list;
    for (double gain : m_gains)
        list << gain;
    return list;
}

QVariantList SoundSettings::presetList() const
{
    QVariantList list;
    for (const AudioFilterChain::Preset &preset : AudioFilterChain::presets())
        list << QVariantMap { { QStringLiteral("key"), QString::fromLatin1(preset.key) },
            { QStringLiteral("name"), AudioFilterChain::shownName(preset) } };
    list << QVariantMap { { QStringLiteral("key"), userPreset }, { QStringLiteral("name"), tr("自定义") } };
    return list;
}

QVariantList SoundSettings::frequencyList() const
{
    QVariantList list;
    for (int frequency : AudioFilterChain::bandFrequencies)
        list << frequency;
    return list;
}

void SoundSettings::choosePreset(const QString &key)
{
    if (key == userPreset)
        applyGains(m_userGains, userPreset);
    else if (const auto gains = AudioFilterChain::presetGains(key))
        applyGains(*gains, key);
    else
        return;
    setEqualiserOn(true);
}

void SoundSettings::setBand(int band, double gainDb)
{
    if (band < 0 || band >= AudioFilterChain::bandCount || !std::isfinite(gainDb))
        return;
    AudioFilterChain::Gains gains = m_gains;
    gains[band] = gainDb;
    gains = AudioFilterChain::bounded(gains);
    if (gains == m_gains && m_preset == userPreset)
        return;
    m_userGains = gains;
    applyGains(gains, userPreset);
}

void SoundSettings::applyGains(const AudioFilterChain::Gains &gains, const QString &preset)
{
    const AudioFilterChain::Gains before = m_gains;
    m_gains = AudioFilterChain::bounded(gains);
    m_preset = preset;
    storeEqualiser();
    Q_EMIT equaliserChanged();
    if (m_equaliserOn) {
        const QList<QByteArrayList> commands = AudioFilterChain::changeCommands(before, m_gains);
        if (!commands.isEmpty())
            Q_EMIT filterCommands(commands);
    }
}

void SoundSettings::storeEqualiser()
{
    m_settings.setValue(presetKey, m_preset);
    m_settings.setValue(userGainsKey, gainsText(m_userGains));
}

QByteArray SoundSettings::audioFilters() const
{
    return AudioFilterChain::filters(m_equaliserOn, m_gains);
}
