// Prints how the player plays each playback rate it could offer: the rate it keeps, how fast the position moves against
// the wall clock, and the pitch that reaches the sound card (a 440 Hz tone recorded from the null sink's monitor with
// parec), with any error the player reports.
// Needs the null sink of scripts/pulse-null.sh (sink "korvel_null") and parec from pulseaudio-utils.
#include "player/playbackengine.h"
#include "player/playbackrates.h"
#include "tonerecording.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <cstdio>

using namespace ToneRecording;

namespace {

struct Measure
{
    double reported = 0;
    double speed = 0;
    double pitchHz = 0;
    QString error;
};

Measure measure(const QString &path, double rate)
{
    PlaybackEngine player;
    Measure result;
    QObject::connect(&player, &PlaybackEngine::failed, &player,
        [&result](PlaybackEngine::Error, const QString &text) { result.error = text; });
    player.setPlaybackRate(rate);
    player.playFile(path, true);
    wait(1500);
    result.reported = player.playbackRate();
    const qint64 from = player.position();
    QElapsedTimer clock;
    clock.start();
    wait(4000);
    result.speed = double(player.position() - from) / double(clock.elapsed());

    Recorder recorder;
    recorder.start();
    wait(2000);
    const QByteArray raw = recorder.stop();
    result.pitchHz = frequencyOf(reinterpret_cast<const qint16 *>(raw.constData()), raw.size() / 2);
    player.clear();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryFile file(QStringLiteral("bench_rates_XXXXXX.wav"));
    file.open();
    file.write(sineWav(60));
    file.flush();

    std::printf("tone %.0f Hz; candidates of the speed button and a few outside them\n", toneHz);
    std::printf("%8s %10s %10s %10s  %s\n", "asked", "reported", "speed", "pitch Hz", "error");
    QList<double> rates = PlaybackRates::candidates();
    rates << 0.25 << 3.0 << 4.0;
    for (const double rate : rates) {
        const Measure m = measure(file.fileName(), rate);
        std::printf("%8.2f %10.2f %10.2f %10.0f  %s\n", rate, m.reported, m.speed, m.pitchHz,
            qUtf8Printable(m.error.isEmpty() ? QStringLiteral("-") : m.error));
        std::fflush(stdout);
    }
    return 0;
}
