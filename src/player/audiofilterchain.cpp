/*
 * Turns ten band gains into the text of an mpv filter chain, and the difference between two sets
 * of gains into commands for a running chain. filters() and changeCommands() both pass gains
 * through bounded() and take the level reduction from headroomDb(), so a chain changed by commands
 * ends at the same values as one built anew. The labels written by filters() are the ones the
 * commands address and must stay the same in both.
 */
#include "audiofilterchain.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace AudioFilterChain {

namespace {

QByteArray number(double value)
{
    // One decimal matches the rounding in bounded(), so no precision is lost in the text.
    return QByteArray::number(value, 'f', 1);
}

QByteArray bandLabel(int band)
{
    return "eq" + QByteArray::number(band);
}

} // namespace

const std::vector<Preset> &presets()
{
    // QT_TRANSLATE_NOOP only marks the text for translation; shownName() looks it up at each call,
    // under the same context "AudioFilterChain".
    static const std::vector<Preset> all {
        { "flat", QT_TRANSLATE_NOOP("AudioFilterChain", "平坦"), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "pop", QT_TRANSLATE_NOOP("AudioFilterChain", "流行"), { -1, 1, 3, 4, 3, 0, -1, -1, 1, 2 } },
        { "rock", QT_TRANSLATE_NOOP("AudioFilterChain", "摇滚"), { 5, 4, 2, -1, -2, -1, 2, 4, 5, 5 } },
        { "classical", QT_TRANSLATE_NOOP("AudioFilterChain", "古典"), { 4, 3, 2, 1, 0, 0, 0, 2, 3, 4 } },
        { "vocal", QT_TRANSLATE_NOOP("AudioFilterChain", "人声"), { -3, -2, -1, 1, 4, 5, 4, 2, 0, -2 } },
        { "bass", QT_TRANSLATE_NOOP("AudioFilterChain", "低音增强"), { 7, 6, 5, 3, 1, 0, 0, 0, 0, 0 } },
    };
    return all;
}

QString shownName(const Preset &preset)
{
    return QCoreApplication::translate("AudioFilterChain", preset.name);
}

std::optional<Gains> presetGains(const QString &key)
{
    for (const Preset &preset : presets()) {
        if (key == QLatin1String(preset.key))
            return preset.gains;
    }
    // An unknown key is not an error here: the caller decides what to use instead.
    return std::nullopt;
}

Gains bounded(const Gains &gains)
{
    Gains result {};
    for (int band = 0; band < bandCount; ++band) {
        // The test comes before the clamp because clamping would let NaN through; infinities
        // become 0 as well. 3.14 becomes 3.1 and 20 becomes 12.
        const double gain = std::isfinite(gains[band]) ? gains[band] : 0.0;
        result[band] = std::round(std::clamp(gain, -maximumGainDb, maximumGainDb) * 10.0) / 10.0;
    }
    return result;
}

double headroomDb(const Gains &gains)
{
    // Gains with a maximum of 5 give 5; if all are negative the result is 0, so the level is never
    // raised.
    return std::max(0.0, *std::max_element(gains.cbegin(), gains.cend()));
}

QByteArray filters(bool equaliserOn, const Gains &gains)
{
    if (!equaliserOn)
        return {};
    const Gains shaped = bounded(gains);
    // For the "rock" gains the chain starts with volume=-5.0dB, followed by eq0 at 31 Hz with
    // g=5.0. Bands at 0 are included too, so that a later command finds their label.
    QByteArrayList chain { "@eqpre:lavfi-volume=volume=" + number(-headroomDb(shaped)) + "dB" };
    for (int band = 0; band < bandCount; ++band) {
        // One octave wide: the ten bands together cover the audible range evenly.
        chain << "@" + bandLabel(band) + ":lavfi-equalizer=f=" + QByteArray::number(bandFrequencies[band])
                + ":t=o:w=1:g=" + number(shaped[band]);
    }
    return chain.join(',');
}

QList<QByteArrayList> changeCommands(const Gains &from, const Gains &to)
{
    // Comparing rounded gains avoids commands without effect: 3.12 and 3.14 are both 3.1.
    const Gains before = bounded(from);
    const Gains after = bounded(to);
    QList<QByteArrayList> commands;
    // Headroom first when a boost grows, last when it shrinks, so that no moment plays louder than either end.
    const bool headroomChanged = headroomDb(before) != headroomDb(after);
    const QByteArrayList headroom { "af-command", "eqpre", "volume", number(-headroomDb(after)) + "dB" };
    // From "flat" to "bass" the headroom grows from 0 to 7, so volume -7.0dB is sent first, then
    // eq0 to eq4. On the way back the five bands go first and the volume last.
    if (headroomChanged && headroomDb(after) > headroomDb(before))
        commands << headroom;
    for (int band = 0; band < bandCount; ++band) {
        if (before[band] != after[band])
            commands << QByteArrayList { "af-command", bandLabel(band), "gain", number(after[band]) };
    }
    if (headroomChanged && headroomDb(after) < headroomDb(before))
        commands << headroom;
    return commands;
}

} // namespace AudioFilterChain
