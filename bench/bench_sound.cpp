// The sound a listener shapes, measured at the sound card (the null sink's monitor, recorded with parec): how long an
// equaliser change takes to be heard and whether it leaves a silence; how far apart two demo songs mastered 10 dB
// apart play with loudness levelling off and on; and the player's CPU with the equaliser and levelling on and off.
// Needs the null sink: source <(scripts/pulse-null.sh start) first.
#include "tonerecording.h"

#include "../demo/src/audiosynth.h"
#include "../demo/src/songcomposer.h"
#include "player/playbackengine.h"
#include "settings/soundsettings.h"
#include "settings/soundshaper.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace ToneRecording;

namespace {

constexpr double eqToneHz = 1000.0;
constexpr int toneAmplitude = 12000;

// A mono WAV: one second of silence, then a steady 1 kHz tone.
QByteArray silenceThenTone(int seconds)
{
    return ToneRecording::sineWav(seconds, eqToneHz, 1);
}

// A WAV's 16-bit samples scaled by a gain in dB (the header stays).
QByteArray scaled(QByteArray wav, double gainDb)
{
    const double factor = std::pow(10.0, gainDb / 20.0);
    auto *samples = reinterpret_cast<qint16 *>(wav.data() + 44);
    const qsizetype count = (wav.size() - 44) / 2;
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = qint16(std::lround(samples[i] * factor));
    return wav;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(qEnvironmentVariable("KORVEL_CACHE_DIR")).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

std::vector<qint16> samplesOf(const QByteArray &raw)
{
    std::vector<qint16> samples(size_t(raw.size() / 2));
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

double rmsDb(const std::vector<qint16> &samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    if (from >= to)
        return -200;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return 10 * std::log10(sum / double(to - from) / (32768.0 * 32768.0) + 1e-20);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        wait(10);
    }
    return true;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The equaliser's 1 kHz band cut by 12 dB and back, five times, while the tone plays: from the moment each change is
// made to the moment the recorded level passes halfway, and the longest silence in the recording meanwhile.
void equaliserChanges(PlaybackEngine &engine, SoundSettings &sound)
{
    sound.choosePreset(QStringLiteral("flat"));
    const QString tone = writeFile(QStringLiteral("eq-tone.wav"), silenceThenTone(20));
    Recorder recorder;
    recorder.start();
    QElapsedTimer clock;
    clock.start();
    engine.playFile(tone, true);
    waitFor([&] { return engine.position() > 3000; }, 15000);
    std::vector<std::pair<qint64, bool>> changes; // song position of each change, and whether it cut
    for (int i = 0; i < 6; ++i) {
        const bool cut = i % 2 == 0;
        changes.emplace_back(engine.position(), cut);
        sound.setBand(5, cut ? -12 : 0);
        wait(1200);
    }
    const std::vector<qint16> samples = samplesOf(recorder.stop());
    engine.clear();

    // The tone's onset in the recording is the song's second 1.
    size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < toneAmplitude / 4)
        ++onset;
    const size_t window = sampleRate / 200; // 5 ms
    const double steady = rmsDb(samples, onset + sampleRate, onset + 2 * sampleRate);
    std::vector<double> latencies;
    for (const auto &[position, cut] : changes) {
        const size_t due = onset + size_t((position - 1000) * sampleRate / 1000);
        const double halfway = steady - 6; // between full level and 12 dB below
        size_t at = due;
        while (at + window < samples.size() && (cut ? rmsDb(samples, at, at + window) > halfway
                                                    : rmsDb(samples, at, at + window) < halfway))
            at += window / 5;
        latencies.push_back((double(at) - double(due)) * 1000.0 / sampleRate);
    }
    // Silence: a run of samples below 1 % of the tone's amplitude that lasts longer than a zero crossing.
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = onset + sampleRate / 2; i < samples.size(); ++i) {
        run = std::abs(samples[i]) < toneAmplitude / 100 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const double cutLevel = rmsDb(samples, onset + size_t((changes[0].first - 1000 + 600) * sampleRate / 1000),
        onset + size_t((changes[0].first - 1000 + 1000) * sampleRate / 1000));
    std::printf("equaliser change (1 kHz band, -12 dB and back, %zu changes):\n", changes.size());
    std::printf("  heard after: median %.0f ms, min %.0f ms, max %.0f ms (from the change to the level halfway)\n",
        median(latencies), *std::min_element(latencies.begin(), latencies.end()),
        *std::max_element(latencies.begin(), latencies.end()));
    std::printf("  level: %.1f dBFS flat, %.1f dBFS cut (%.1f dB)\n", steady, cutLevel, cutLevel - steady);
    std::printf("  longest silence while the tone played: %.2f ms\n", longest * 1000.0 / sampleRate);
}

// Two demo songs, the second mastered 10 dB below the first: their levels at the sound card with levelling off and
// on (per track).
void levelling(PlaybackEngine &engine, SoundSettings &sound, SoundShaper &shaper, QString &current)
{
    const QByteArray song = renderWav(composeSong(7, { { "晴", "天", "的", "歌" }, { "雨", "后", "的", "街" },
                                                       { "风", "吹", "过", "了" }, { "夜", "色", "很", "美" } }));
    const QString loud = writeFile(QStringLiteral("响亮-演示.mp3"), song);
    const QString quiet = writeFile(QStringLiteral("轻柔-演示.mp3"), scaled(song, -10));
    sound.setEqualiserOn(false);
    std::printf("loudness levelling, two demo songs mastered 10 dB apart (level over seconds 1-5 of the song at the sound card):\n");
    for (const QString &mode : { QStringLiteral("off"), QStringLiteral("track") }) {
        sound.setLoudnessMode(mode);
        double levels[2] {};
        double gains[2] {};
        int n = 0;
        for (const QString &path : { loud, quiet }) {
            current = path;
            engine.playFile(path, false);
            if (mode != QLatin1String("off"))
                waitFor([&] { return shaper.meter().known(path).has_value(); }, 10000);
            wait(100);
            Recorder recorder;
            recorder.start();
            engine.play();
            wait(6500);
            const std::vector<qint16> samples = samplesOf(recorder.stop());
            engine.clear();
            // From the song's first sound in the recording, so that both songs are heard over the same seconds.
            size_t start = 0;
            while (start < samples.size() && std::abs(samples[start]) < 30)
                ++start;
            levels[n] = rmsDb(samples, start + sampleRate, start + 5 * sampleRate);
            gains[n] = shaper.untaggedGainDb();
            ++n;
        }
        std::printf("  %-5s: %.1f dBFS and %.1f dBFS, %.1f dB apart (gains %+.1f dB, %+.1f dB)\n",
            qPrintable(mode), levels[0], levels[1], levels[0] - levels[1], gains[0], gains[1]);
    }
    current.clear();
    sound.setLoudnessMode(QStringLiteral("off"));
}

// CPU of the whole process over 10 s of a demo song, with the equaliser (rock) and levelling off, then on.
void cpu(PlaybackEngine &engine, SoundSettings &sound, QString &current)
{
    const QString path = QDir(qEnvironmentVariable("KORVEL_CACHE_DIR")).filePath(QStringLiteral("响亮-演示.mp3"));
    std::printf("CPU of the player process over 10 s of playing:\n");
    for (const bool on : { false, true, false, true }) {
        sound.setEqualiserOn(false);
        if (on)
            sound.choosePreset(QStringLiteral("rock"));
        sound.setLoudnessMode(on ? QStringLiteral("track") : QStringLiteral("off"));
        current = path;
        engine.playFile(path, true);
        wait(1000);
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        wait(10000);
        const double used = cpuSeconds() - before;
        std::printf("  equaliser and levelling %-3s: %.1f %% of one core\n", on ? "on" : "off",
            100.0 * used / (wall.elapsed() / 1000.0));
        engine.clear();
        wait(300);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEnvironment environment;
    QSettings(QStringLiteral("KorvelMusic"), QStringLiteral("UserConfig")).clear();
    PlaybackEngine engine;
    SoundSettings sound;
    QString current;
    SoundShaper shaper(sound, engine, [&current] { return current; });
    equaliserChanges(engine, sound);
    levelling(engine, sound, shaper, current);
    cpu(engine, sound, current);
    return 0;
}
