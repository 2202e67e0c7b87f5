// What the tests and benchmarks that listen to the sound card share: a steady tone to play, and a recorder of a sink's
// monitor (by default the null sink of scripts/pulse-null.sh, "korvel_null"; parec from pulseaudio-utils) as mono
// 16-bit samples.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cmath>

namespace ToneRecording {

inline constexpr int sampleRate = 44100;
inline constexpr double toneHz = 440.0;

// A mono tone of `seconds`, the first `silentSeconds` of them silent.
inline QByteArray sineWav(int seconds, double hz = toneHz, int silentSeconds = 0)
{
    const qint32 frames = sampleRate * seconds;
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
        out << qint16(i < sampleRate * silentSeconds ? 0 : std::lround(12000.0 * std::sin(2 * M_PI * hz * i / sampleRate)));
    return wav;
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

// Records until stopped; what came before the recorder was ready is left out.
class Recorder
{
public:
    explicit Recorder(const QString &device = QString(), int channels = 1)
        : m_device(device.isEmpty() ? QStringLiteral("korvel_null.monitor") : device)
        , m_channels(channels)
    { }

    void start()
    {
        m_process.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), m_device, QStringLiteral("--format=s16le"), QStringLiteral("--channels=%1").arg(m_channels),
                QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20") });
        m_process.waitForStarted();
        wait(300); // the recorder's own start-up
        m_process.readAllStandardOutput();
    }

    QByteArray stop()
    {
        m_process.kill();
        m_process.waitForFinished();
        return m_process.readAllStandardOutput();
    }

private:
    QString m_device;
    int m_channels = 1;
    QProcess m_process;
};

} // namespace ToneRecording
