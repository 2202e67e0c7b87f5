// What the tests and benchmarks that listen to the sound card share: a steady tone to play, and a recorder of a sink's
// monitor (by default the null sink of scripts/pulse-null.sh, "korvel_null"; parec from pulseaudio-utils) as mono
// 16-bit samples.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ToneRecording {

inline constexpr int sampleRate = 44100;
inline constexpr double toneHz = 440.0;

// A mono 16-bit WAV of `frames` samples, each as `sample` gives it.
template<typename Sample>
QByteArray monoWav(qint32 frames, Sample sample)
{
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << qint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << qint32(16) << qint16(1) << qint16(1) << qint32(sampleRate) << qint32(sampleRate * 2) << qint16(2)
        << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(frames * 2);
    for (qint32 i = 0; i < frames; ++i)
        out << qint16(sample(i));
    return wav;
}

inline long toneSample(qint32 i, double hz = toneHz)
{
    return std::lround(12000.0 * std::sin(2 * M_PI * hz * i / sampleRate));
}

// A mono tone of `seconds`, the first `silentSeconds` of them silent.
inline QByteArray sineWav(int seconds, double hz = toneHz, int silentSeconds = 0)
{
    return monoWav(sampleRate * seconds, [&](qint32 i) { return i < sampleRate * silentSeconds ? 0 : toneSample(i, hz); });
}

// Silence with a tone during the first `tickMs` of every second: each tick's onset marks a whole second of the song.
inline QByteArray tickWav(int seconds, int tickMs = 50)
{
    return monoWav(sampleRate * seconds, [&](qint32 i) { return i % sampleRate < sampleRate * tickMs / 1000 ? toneSample(i) : 0; });
}

// Where sounds begin in mono 16-bit samples: the first sample above a quarter of the tones' level after at least
// `quietMs` below it.
inline QList<qsizetype> onsetsOf(const QByteArray &raw, int quietMs = 200)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    QList<qsizetype> onsets;
    qsizetype quiet = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) < 3000) {
            ++quiet;
            continue;
        }
        if (quiet >= qsizetype(sampleRate) * quietMs / 1000)
            onsets << i;
        quiet = 0;
    }
    return onsets;
}

inline void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Rising zero crossings of mono 16-bit samples: the dominant frequency over count samples.
inline double frequencyOf(const qint16 *samples, qsizetype count)
{
    int crossings = 0;
    for (qsizetype i = 1; i < count; ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return count > 0 ? crossings * double(sampleRate) / double(count) : 0;
}

// The latency PulseAudio has configured for a sink (the least its clients asked for), in µs, or -1. A null sink
// renders each sample up to that long before it counts it as played, and its monitor has the sample from the
// rendering on: what the monitor records comes that much earlier than the sink plays it.
inline qint64 configuredSinkLatencyUs(const QString &sink = QStringLiteral("korvel_null"))
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sinks") });
    if (!pactl.waitForFinished(5000))
        return -1;
    bool inSink = false;
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith("Name:"))
            inSink = text.mid(5).trimmed() == sink.toUtf8();
        const qsizetype at = text.indexOf("configured ");
        if (inSink && text.startsWith("Latency:") && at >= 0)
            return text.mid(at + 11).split(' ').value(0).toLongLong();
    }
    return -1;
}

// Records until stopped; what came before the recorder was ready is left out.
class Recorder
{
public:
    explicit Recorder(const QString &device = QString(), int channels = 1)
        : m_device(device.isEmpty() ? QStringLiteral("korvel_null.monitor") : device)
        , m_channels(channels)
    { }

    // With a clock: when each recorded sample reached the monitor, on that clock, is known as well (sampleAtNs).
    void start(const QElapsedTimer *clock = nullptr)
    {
        m_clock = clock;
        m_process.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), m_device, QStringLiteral("--format=s16le"), QStringLiteral("--channels=%1").arg(m_channels),
                QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20") });
        m_process.waitForStarted();
        wait(300); // the recorder's own start-up
        m_process.readAllStandardOutput();
        m_data.clear();
        m_originNs = std::numeric_limits<qint64>::max();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { take(); });
    }

    QByteArray stop()
    {
        take();
        m_process.disconnect();
        m_process.kill();
        m_process.waitForFinished();
        return m_data + m_process.readAllStandardOutput();
    }

    // When sample `index` of the recording reached the sink's monitor, in ns of the start's clock. Chunks come late
    // by varying amounts: the one that came soonest after its last sample tells the recording's origin best.
    qint64 sampleAtNs(qsizetype index) const { return m_originNs + qint64(index) * 1000000000 / sampleRate / m_channels; }

private:
    void take()
    {
        m_data += m_process.readAllStandardOutput();
        if (m_clock) {
            const qint64 samples = m_data.size() / 2;
            m_originNs = std::min(m_originNs, m_clock->nsecsElapsed() - samples * 1000000000 / sampleRate / m_channels);
        }
    }

    QString m_device;
    int m_channels = 1;
    QProcess m_process;
    const QElapsedTimer *m_clock = nullptr;
    QByteArray m_data;
    qint64 m_originNs = std::numeric_limits<qint64>::max();
};

} // namespace ToneRecording
