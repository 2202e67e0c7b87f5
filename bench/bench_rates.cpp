// Prints how the media backend plays each playback rate the player could offer: the rate it reports back, how fast the
// position moves against the wall clock, and the pitch that reaches the sound card (a 440 Hz tone recorded from the
// null sink's monitor with parec), with any error the backend reports.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "playback/playbackrates.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

constexpr int sampleRate = 44100;
constexpr double toneHz = 440.0;

QByteArray sineWav(int seconds)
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
        out << qint16(std::lround(12000.0 * std::sin(2 * M_PI * toneHz * i / sampleRate)));
    return wav;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The dominant frequency of mono 16-bit samples, from rising zero crossings.
double frequencyOf(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    int crossings = 0;
    for (qsizetype i = 1; i < count; ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return count > 0 ? crossings * double(sampleRate) / double(count) : 0;
}

struct Measure
{
    double reported = 0;
    double speed = 0;
    double pitchHz = 0;
    QString error;
};

Measure measure(const QString &path, double rate)
{
    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    Measure result;
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &player,
        [&result](QMediaPlayer::Error, const QString &text) { result.error = text; });
    player.setSource(QUrl::fromLocalFile(path));
    player.setPlaybackRate(rate);
    player.play();
    wait(1500);
    result.reported = player.playbackRate();
    const qint64 from = player.position();
    QElapsedTimer clock;
    clock.start();
    wait(4000);
    result.speed = double(player.position() - from) / double(clock.elapsed());

    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
        { QStringLiteral("-d"), QStringLiteral("korvel_null.monitor"), QStringLiteral("--format=s16le"),
            QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--raw") });
    recorder.waitForStarted();
    wait(2300); // 300 ms of it for the recorder's own start-up
    recorder.kill();
    recorder.waitForFinished();
    result.pitchHz = frequencyOf(recorder.readAllStandardOutput());
    player.stop();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QCoreApplication app(argc, argv);
    QTemporaryFile file(QStringLiteral("bench_rates_XXXXXX.wav"));
    file.open();
    file.write(sineWav(60));
    file.flush();

    std::printf("tone %.0f Hz; candidates of the speed button and a few outside them\n", toneHz);
    std::printf("%8s %10s %10s %10s  %s\n", "asked", "reported", "speed", "pitch Hz", "error");
    QList<double> rates = PlaybackRates::candidates();
    rates << 0.5 << 3.0 << 4.0;
    for (const double rate : rates) {
        const Measure m = measure(file.fileName(), rate);
        std::printf("%8.2f %10.2f %10.2f %10.0f  %s\n", rate, m.reported, m.speed, m.pitchHz,
            qUtf8Printable(m.error.isEmpty() ? QStringLiteral("-") : m.error));
        std::fflush(stdout);
    }
    return 0;
}
