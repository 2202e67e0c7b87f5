/*
 * Turns a song score into the bytes of a mono 16-bit WAV file by adding all instruments into one
 * float buffer and scaling the sum at the end. renderWav sizes a Mixer by the length of the score,
 * adds chords, bass, drums and melody, then calls toWav. The add methods only shape a waveform;
 * renderNote and renderBurst place it in time and cut it off at the end of the buffer. The size of
 * the result thus follows from the length alone, so wavSizeForLength can give it without
 * rendering.
 */
#include "audiosynth.h"

#include "demorandom.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int wavHeaderSize = 44;
constexpr double twoPi = 6.283185307179586;

// Whole samples, rounded down: 1500 ms give 33075, 1 ms gives 22. The buffer and wavSizeForLength
// both go through here, so a change in rounding reaches both.
qint64 sampleCountForLength(qint64 lengthMs)
{
    return lengthMs * demoSampleRate / 1000;
}

qint64 sampleAt(qint64 ms)
{
    return ms * demoSampleRate / 1000;
}

// Linear attack from silence and linear release after the held part of a note.
double attackAndRelease(double t, double held, double attackSeconds, double releaseSeconds)
{
    // The two ramps are multiplied, so a note shorter than its attack never reaches full level:
    // with held 0.1, attack 0.2 and release 0.3, t = 0.15 gives 0.75 * 0.833, about 0.625.
    const double attack = std::min(1.0, t / attackSeconds);
    const double release = t <= held ? 1.0 : std::max(0.0, 1.0 - (t - held) / releaseSeconds);
    return attack * release;
}

class Mixer
{
public:
    explicit Mixer(qint64 sampleCount)
        : m_samples(size_t(sampleCount), 0.0f)
    { }

    // A sung note: a few harmonics, a gentle vibrato, attack, decay to a sustain level and a short release.
    void addVoice(const ScoreNote &note, double amplitude)
    {
        static constexpr double harmonics[] = { 1.0, 0.45, 0.22, 0.1, 0.05 };
        const double frequency = frequencyOfPitch(note.midiPitch);
        const double releaseSeconds = 0.06;
        renderNote(note, releaseSeconds, [&](double t, double held) {
            const double decay = 0.75 + 0.25 * std::exp(-t / 0.12);
            // The vibrato bends the frequency by a few cents, fading in; the phase is its integral.
            constexpr double vibratoRate = twoPi * 5.5;
            const double depth = 0.004 * std::min(1.0, t / 0.3);
            // Once the fade-in is over, this warped time runs at 0.996 to 1.004 of normal speed,
            // about 7 cents either way. Warping the time instead of the frequency keeps the phase
            // continuous and bends all harmonics alike.
            const double bentTime = t + depth * (1.0 - std::cos(vibratoRate * t)) / vibratoRate;
            double value = 0;
            int k = 1;
            for (double weight : harmonics)
                value += weight * std::sin(twoPi * frequency * k++ * bentTime);
            return amplitude * attackAndRelease(t, held, 0.012, releaseSeconds) * decay * value;
        });
    }

    // A soft, slightly detuned pad tone.
    void addPad(const ScoreNote &note, double amplitude)
    {
        const double frequency = frequencyOfPitch(note.midiPitch);
        const double releaseSeconds = 0.3;
        renderNote(note, releaseSeconds, [&](double t, double held) {
            // The second tone lies 0.4 percent higher and beats against the first: 440 Hz meets
            // 441.76 Hz, which swells about every 0.57 s.
            const double value = std::sin(twoPi * frequency * t) + 0.6 * std::sin(twoPi * frequency * 1.004 * t);
            return amplitude * attackAndRelease(t, held, 0.2, releaseSeconds) * value;
        });
    }

    // A plucked bass note that fades while it is held.
    void addBass(const ScoreNote &note, double amplitude)
    {
        const double frequency = frequencyOfPitch(note.midiPitch);
        const double releaseSeconds = 0.05;
        renderNote(note, releaseSeconds, [&](double t, double held) {
            const double value = std::sin(twoPi * frequency * t) + 0.35 * std::sin(twoPi * 2 * frequency * t);
            return amplitude * attackAndRelease(t, held, 0.005, releaseSeconds) * std::exp(-t / 0.45) * value;
        });
    }

    // Snare and hi-hat draw one noise value per rendered sample from the shared generator, so
    // removing one such hit changes the noise of the later ones.
    void addDrum(const DrumHit &hit, DemoRandom &noise)
    {
        switch (hit.kind) {
        case DrumKind::Kick:
            renderBurst(hit.startMs, 0.25, [](double t) {
                // The derivative of the bracket is the pitch in Hz, 45 + 65 * exp(-t / 0.04), so
                // the drum slides from 110 Hz at the hit towards 45 Hz without a jump in phase.
                const double phase = twoPi * (45.0 * t + 65.0 * 0.04 * (1.0 - std::exp(-t / 0.04)));
                return 0.55 * std::exp(-t / 0.07) * std::sin(phase);
            });
            break;
        case DrumKind::Snare:
            renderBurst(hit.startMs, 0.18, [&noise](double t) {
                return std::exp(-t / 0.05) * (0.14 * (noise.unit() * 2 - 1) + 0.08 * std::sin(twoPi * 190 * t));
            });
            break;
        case DrumKind::HiHat: {
            // Lives outside the lambda to carry the last value from one sample to the next; this
            // relies on renderBurst visiting the samples in order.
            double previous = 0;
            renderBurst(hit.startMs, 0.05, [&noise, &previous](double t) {
                const double white = noise.unit() * 2 - 1;
                const double high = white - previous; // a first difference keeps only the hiss
                previous = white;
                return 0.035 * std::exp(-t / 0.015) * high;
            });
            break;
        }
        }
    }

    QByteArray toWav() const
    {
        // The floor keeps the division below defined for a silent song: the gain is then 8900 and
        // the zero samples stay zero.
        float peak = 0.0001f;
        for (float s : m_samples)
            peak = std::max(peak, std::abs(s));
        // With a peak above the floor, the loudest sample lands at 0.89 of full scale, about
        // 29163, so the amplitudes in renderWav set only the balance between instruments.
        const float gain = 0.89f / peak;
        const qint64 dataSize = qint64(m_samples.size()) * 2;
        // Can stay uninitialised because the 44 header bytes and the samples together overwrite
        // all of it.
        QByteArray wav(int(wavHeaderSize + dataSize), Qt::Uninitialized);
        char *out = wav.data();
        writeHeader(out, dataSize);
        char *sample = out + wavHeaderSize;
        for (float s : m_samples) {
            qToLittleEndian<qint16>(qint16(std::lround(std::clamp(s * gain, -1.0f, 1.0f) * 32767)), sample);
            sample += 2;
        }
        return wav;
    }

private:
    template <typename Wave> void renderNote(const ScoreNote &note, double releaseSeconds, Wave wave)
    {
        const double held = note.durationMs / 1000.0;
        const qint64 first = sampleAt(note.startMs);
        // A release that runs past the song is cut off, and a note starting beyond the end adds
        // nothing. Only the end is clipped, so startMs must not be negative.
        const qint64 last
            = std::min<qint64>(qint64(m_samples.size()), first + qint64((held + releaseSeconds) * demoSampleRate));
        for (qint64 i = first; i < last; ++i) {
            const double t = double(i - first) / demoSampleRate;
            m_samples[size_t(i)] += float(wave(t, held));
        }
    }

    template <typename Wave> void renderBurst(qint64 startMs, double seconds, Wave wave)
    {
        const qint64 first = sampleAt(startMs);
        const qint64 last = std::min<qint64>(qint64(m_samples.size()), first + qint64(seconds * demoSampleRate));
        for (qint64 i = first; i < last; ++i)
            m_samples[size_t(i)] += float(wave(double(i - first) / demoSampleRate));
    }

    static void writeHeader(char *out, qint64 dataSize)
    {
        auto put32 = [](char *at, quint32 v) { qToLittleEndian<quint32>(v, at); };
        auto put16 = [](char *at, quint16 v) { qToLittleEndian<quint16>(v, at); };
        memcpy(out, "RIFF", 4);
        // Counts everything after the first 8 bytes: 44 - 8 = 36 header bytes plus the samples.
        put32(out + 4, quint32(36 + dataSize));
        memcpy(out + 8, "WAVEfmt ", 8);
        put32(out + 16, 16);
        put16(out + 20, 1); // PCM
        put16(out + 22, 1); // mono
        put32(out + 24, demoSampleRate);
        put32(out + 28, demoSampleRate * 2);
        put16(out + 32, 2);
        put16(out + 34, 16);
        memcpy(out + 36, "data", 4);
        put32(out + 40, quint32(dataSize));
    }

    std::vector<float> m_samples;
};

} // namespace

// Twelve semitones double the frequency, counted from pitch 69 at 440 Hz: pitch 81 gives 880.
double frequencyOfPitch(int midiPitch)
{
    return 440.0 * std::pow(2.0, (midiPitch - 69) / 12.0);
}

// One second needs 44 + 2 * 22050 = 44144 bytes. This must agree with toWav, which writes two
// bytes per sample.
qint64 wavSizeForLength(qint64 lengthMs)
{
    return wavHeaderSize + 2 * sampleCountForLength(lengthMs);
}

QByteArray renderWav(const SongScore &score)
{
    Mixer mixer(sampleCountForLength(score.lengthMs));
    for (const ScoreNote &note : score.chords)
        mixer.addPad(note, 0.035);
    for (const ScoreNote &note : score.bass)
        mixer.addBass(note, 0.2);
    // Seeded from the score alone, so rendering the same score again gives the same drum noise.
    DemoRandom noise(quint64(score.lengthMs) * 7919u + quint64(score.tempoBpm));
    for (const DrumHit &hit : score.drums)
        mixer.addDrum(hit, noise);
    for (const ScoreNote &note : score.melody)
        mixer.addVoice(note, 0.3);
    return mixer.toWav();
}
