// The sound the listener shapes, as mpv's audio filters: a ten-band equaliser (31 Hz to 16 kHz, ±12 dB) with its
// presets, and the text of mpv's "af" option and the commands that change the bands while a song plays. Each band is
// a labelled filter ("eq0" ... "eq9") that takes a new gain without being rebuilt, so a change is heard at once and
// without a gap; a headroom stage ("eqpre") in front lowers the level by the largest boost so that it cannot clip.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace AudioFilterChain {

inline constexpr int bandCount = 10;
inline constexpr std::array<int, bandCount> bandFrequencies { 31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
inline constexpr double maximumGainDb = 12.0;

using Gains = std::array<double, bandCount>;

struct Preset
{
    const char *key; // stored in the settings
    const char *name; // the Chinese source text of the name shown (shownName)
    Gains gains;
};

// 平坦, 流行, 摇滚, 古典, 人声, 低音增强, in that order; the user's own preset is kept apart from them.
const std::vector<Preset> &presets();
// The preset's name in the interface's language.
QString shownName(const Preset &preset);
std::optional<Gains> presetGains(const QString &key);

// Each gain within ±12 dB, rounded to a tenth of a dB; a value that is not a number becomes 0.
Gains bounded(const Gains &gains);

// What the headroom stage takes off: the largest boost, or nothing when no band is boosted.
double headroomDb(const Gains &gains);

// The "af" text for these gains; empty when the equaliser is off.
QByteArray filters(bool equaliserOn, const Gains &gains);

// The commands (each one mpv command's words) that take a running chain from one set of gains to another: one per
// band that changed, and one for the headroom when it changed.
QList<QByteArrayList> changeCommands(const Gains &from, const Gains &to);

} // namespace AudioFilterChain
