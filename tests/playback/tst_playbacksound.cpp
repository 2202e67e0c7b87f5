// What reaches the sound card, recorded from the null sink's monitor with parec: the pitch at other speeds, the change
// between two cached songs without a gap and with the next title shown as its sound starts, the next song after a seek
// past what a slow download had brought, an output that goes away in the middle of a song, volume and mute, and the
// position after a seek past what a slow download has brought.
#include "playback/audiocontrols.h"
#include "playbacktesting.h"
#include "testenvironment.h"
#include "testmusicservice.h"
#include "tonerecording.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace PlaybackTesting;
using namespace ToneRecording;

namespace {

constexpr int playbackTimeoutMs = 20000;
const QString secondSink = QStringLiteral("korvel_second");

bool writeCachedTone(PlaylistManager &manager, int index, double hz, int seconds)
{
    QFile file(cachePathAt(manager, index));
    return file.open(QIODevice::WriteOnly) && file.write(sineWav(seconds, hz)) > 0;
}

// Root mean square of mono 16-bit samples, from `from` (a fraction of the recording) on.
double loudness(const QByteArray &raw, double from = 0)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    const qsizetype first = qsizetype(double(count) * from);
    double energy = 0;
    for (qsizetype i = first; i < count; ++i)
        energy += double(samples[i]) * samples[i];
    return count > first ? std::sqrt(energy / double(count - first)) : 0;
}

// The longest stretch of silence (10 ms windows) between the first and the last sound of a recording.
qint64 longestSilenceMs(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    constexpr qsizetype window = sampleRate / 100;
    QList<bool> silent;
    for (qsizetype from = 0; from + window <= raw.size() / 2; from += window) {
        double energy = 0;
        for (qsizetype i = from; i < from + window; ++i)
            energy += double(samples[i]) * samples[i];
        silent << (std::sqrt(energy / window) < 1000);
    }
    const qsizetype first = silent.indexOf(false);
    const qsizetype last = silent.lastIndexOf(false);
    qint64 longest = 0;
    qint64 run = 0;
    for (qsizetype i = first; first >= 0 && i <= last; ++i) {
        run = silent.at(i) ? run + 10 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}

double pitchOf(const QByteArray &raw)
{
    // The middle of the recording: its ends may hold the recorder's start and stop.
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    return frequencyOf(samples + count / 4, count / 2);
}

// What the bar showed at a moment on the test's clock.
struct ShownPosition
{
    qint64 ns = 0;
    qint64 position = -1;
    bool buffering = false;
};

// The position at a moment between two samples, as a straight line between them; -1 outside them.
ShownPosition shownAt(const QList<ShownPosition> &shown, qint64 ns)
{
    const auto after
        = std::lower_bound(shown.cbegin(), shown.cend(), ns, [](const ShownPosition &s, qint64 t) { return s.ns < t; });
    if (after == shown.cbegin() || after == shown.cend())
        return {};
    const ShownPosition &a = *(after - 1);
    const ShownPosition &b = *after;
    const double along = double(ns - a.ns) / double(qMax<qint64>(1, b.ns - a.ns));
    return { ns, a.position + qint64(double(b.position - a.position) * along), a.buffering };
}

QByteArray record(int ms, const QString &device = QString())
{
    Recorder recorder(device);
    recorder.start();
    wait(ms);
    return recorder.stop();
}

QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool hasOutput(const AudioControls &audio, const QString &name)
{
    for (const QVariant &output : audio.outputList()) {
        if (output.toMap().value(QStringLiteral("name")).toString() == name)
            return true;
    }
    return false;
}

} // namespace

class TestPlaybackSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        m_manager = std::make_unique<PlaylistManager>();
        m_audio = std::make_unique<AudioControls>(m_manager.get());
    }

    void cleanup()
    {
        m_audio.reset();
        m_manager.reset();
        m_environment.reset();
        if (!m_secondSinkModule.isEmpty())
            pactl({ QStringLiteral("unload-module"), std::exchange(m_secondSinkModule, QString()) });
    }

    void speedKeepsThePitch_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("0.5x") << 0.5;
        QTest::newRow("0.75x") << 0.75;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2.0x") << 2.0;
    }

    // A faster or slower song is a faster or slower song, not a higher or lower one.
    void speedKeepsThePitch()
    {
        QFETCH(double, rate);
        queueSong(*m_manager, QStringLiteral("tone"));
        QVERIFY(writeCachedTone(*m_manager, 0, toneHz, 30));
        m_audio->setRate(rate);
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 1500, playbackTimeoutMs);
        const double hz = pitchOf(record(1500));
        QVERIFY2(std::abs(hz - toneHz) <= toneHz * 0.02, QByteArray::number(hz));
    }

    // Two cached songs: the second follows the first without a silence between them, and its title shows when its
    // sound starts, not before the first has been heard to its end.
    void nextCachedSongFollowsWithoutAGap()
    {
        queueSong(*m_manager, QStringLiteral("a"));
        queueSong(*m_manager, QStringLiteral("b"));
        QVERIFY(writeCachedTone(*m_manager, 0, toneHz, 3));
        QVERIFY(writeCachedTone(*m_manager, 1, toneHz * 1.5, 4));
        qint64 lastPositionOfA = -1;
        qint64 positionWhenBShowed = -1;
        connect(playerOf(*m_manager), &PlaybackEngine::positionChanged, this, [&](qint64 position) {
            if (m_manager->currentTitle() == QStringLiteral("歌曲a"))
                lastPositionOfA = position;
        });
        connect(m_manager.get(), &PlaylistManager::currentSongChanged, this, [&] {
            if (m_manager->currentTitle() == QStringLiteral("歌曲b"))
                positionWhenBShowed = playerOf(*m_manager)->position();
        });

        Recorder recorder;
        recorder.start();
        m_manager->playSongbyindex(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->currentTitle(), QStringLiteral("歌曲b"), playbackTimeoutMs);
        QTRY_VERIFY(playerOf(*m_manager)->position() > 1000);
        const QByteArray heard = recorder.stop();

        QCOMPARE(m_manager->currentIndex(), 1);
        QVERIFY(!m_manager->isPaused());
        QVERIFY(isPlaying(*m_manager));
        QVERIFY2(lastPositionOfA >= 2700, QByteArray::number(lastPositionOfA));
        QVERIFY2(positionWhenBShowed >= 0 && positionWhenBShowed < 300, QByteArray::number(positionWhenBShowed));
        // Starting the next song after the end, as without the prepared song, leaves a few hundred milliseconds.
        const qint64 silence = longestSilenceMs(heard);
        QVERIFY2(silence <= 100, QByteArray::number(silence));
    }

    void nextSongStillDownloadingFollowsWithoutAGap_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<bool>("startArrivesInTime");
        // The first song lasts 4 s; the next one's first 512000 bytes take 2 s or 8 s.
        QTest::newRow("its start arrives in time") << qint64(256000) << true;
        QTest::newRow("its start comes late") << qint64(64000) << false;
    }

    // The next song has no cached copy: its download starts while the song before plays, and once its start has
    // arrived it follows without a gap, its title shown as its sound starts, while the rest of it still arrives.
    // Where its start comes too late it starts after the end as any song does, from the same download.
    void nextSongStillDownloadingFollowsWithoutAGap()
    {
        QFETCH(qint64, bytesPerSecond);
        QFETCH(bool, startArrivesInTime);
        dropFixturePlayer();
        TestMusicService service;
        service.addSong(QStringLiteral("b"), sineWav(20, toneHz * 1.5), TestHttpResponse::slowAudio(bytesPerSecond));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        queueSong(manager, QStringLiteral("b"));
        QVERIFY(writeCachedTone(manager, 0, toneHz, 4));
        qint64 positionWhenBShowed = -1;
        bool bWasArrivingWhenShown = false;
        connect(&manager, &PlaylistManager::currentSongChanged, this, [&] {
            if (manager.currentTitle() != QStringLiteral("歌曲b") || positionWhenBShowed >= 0 || !isPlaying(manager))
                return;
            positionWhenBShowed = playerOf(manager)->position();
            bWasArrivingWhenShown = playerOf(manager)->stream() && !playerOf(manager)->stream()->isWhole();
        });

        Recorder recorder;
        recorder.start();
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(manager.currentTitle() == QStringLiteral("歌曲b") && isPlaying(manager)
                && playerOf(manager)->position() > 1000,
            playbackTimeoutMs);
        const QByteArray heard = recorder.stop();

        QCOMPARE(manager.currentIndex(), 1);
        QVERIFY(!manager.isPaused());
        QCOMPARE(service.audioRequests(QStringLiteral("b")), 1); // the download started ahead is the one heard
        if (startArrivesInTime) {
            QVERIFY(bWasArrivingWhenShown);
            QVERIFY2(positionWhenBShowed >= 0 && positionWhenBShowed < 300, QByteArray::number(positionWhenBShowed));
            const qint64 silence = longestSilenceMs(heard);
            QVERIFY2(silence <= 100, QByteArray::number(silence));
        }
        // All of it arrives and is kept as its cached copy.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePathAt(manager, 1)), playbackTimeoutMs * 2);
    }

    // A seek past what had arrived leaves a hole before the play point. Once the rest of the song is here, the next
    // song is fetched ahead all the same and follows without a silence (at 64 kB/s it used to come about 8 s after
    // the end). The song with the hole is not its cached copy while the hole is there; the hole is filled once the
    // next song's download is done, and the copy is then the song byte for byte.
    void nextSongFollowsAfterASeekPastWhatHadArrived()
    {
        dropFixturePlayer();
        TestMusicService service;
        const QByteArray first = sineWav(40, toneHz);
        service.addSong(QStringLiteral("a"), first, TestHttpResponse::slowAudio(256000));
        service.addSong(QStringLiteral("b"), sineWav(12, toneHz * 1.5), TestHttpResponse::slowAudio(64000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        queueSong(manager, QStringLiteral("b"));
        PlaybackEngine *engine = playerOf(manager);
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager) && engine->position() > 300, playbackTimeoutMs);
        const std::shared_ptr<AudioStream> firstStream = engine->stream();
        constexpr qint64 targetMs = 22000;
        QVERIFY(firstStream->runFrom(0) < sampleRate * 2 * (targetMs / 1000 - 2)); // the target has not arrived

        engine->seek(targetMs);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager) && engine->position() > targetMs + 500, playbackTimeoutMs);
        Recorder recorder;
        recorder.start();
        QTRY_VERIFY_WITH_TIMEOUT(manager.currentTitle() == QStringLiteral("歌曲b") && isPlaying(manager)
                && engine->position() > 1000,
            playbackTimeoutMs * 2);
        const QByteArray heard = recorder.stop();
        const qint64 silence = longestSilenceMs(heard);
        QVERIFY2(silence <= 100, QByteArray::number(silence));
        QCOMPARE(service.audioRequests(QStringLiteral("b")), 1); // the download started ahead is the one heard

        // The next song's download still runs, and has the bandwidth: the hole waits.
        QVERIFY(!engine->stream()->isWhole());
        QVERIFY(!firstStream->isWhole());
        QVERIFY(!QFile::exists(cachePathAt(manager, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePathAt(manager, 1)), playbackTimeoutMs * 2);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cachePathAt(manager, 0)), playbackTimeoutMs);
        QVERIFY(firstStream->isWhole());
        QCOMPARE(fileContent(cachePathAt(manager, 0)), first);
    }

    // A second output chosen and then unplugged in the middle of a song: the song goes on on the default output, and
    // the choice is kept for when the output returns.
    void outputThatGoesAwayFallsBackAndPlaysOn()
    {
        m_secondSinkModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=") + secondSink,
            QStringLiteral("sink_properties=device.description=KorvelSecond") });
        QVERIFY2(!m_secondSinkModule.isEmpty(), "pactl could not load a second null sink");
        const QString chosen = QStringLiteral("pulse/") + secondSink;
        QTRY_VERIFY(hasOutput(*m_audio, chosen));
        m_audio->setOutput(chosen);
        queueSong(*m_manager, QStringLiteral("tone"));
        QVERIFY(writeCachedTone(*m_manager, 0, toneHz, 30));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 1000, playbackTimeoutMs);
        QVERIFY(loudness(record(800, secondSink + QStringLiteral(".monitor")), 0.5) > 2000);
        QVERIFY(loudness(record(800), 0.5) < 500); // not on the default output

        pactl({ QStringLiteral("unload-module"), std::exchange(m_secondSinkModule, QString()) });
        QTRY_VERIFY(!hasOutput(*m_audio, chosen));
        const qint64 positionAtUnplug = playerOf(*m_manager)->position();
        QTRY_VERIFY_WITH_TIMEOUT(
            isPlaying(*m_manager) && playerOf(*m_manager)->position() > positionAtUnplug + 1500, playbackTimeoutMs);
        QVERIFY(loudness(record(800), 0.5) > 2000);
        QVERIFY(!m_manager->isPaused());
        QCOMPARE(m_manager->currentIndex(), 0);
        QCOMPARE(m_audio->output(), chosen);
    }

    void volumeAndMuteReachTheSoundCard()
    {
        queueSong(*m_manager, QStringLiteral("tone"));
        QVERIFY(writeCachedTone(*m_manager, 0, toneHz, 30));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 500, playbackTimeoutMs);
        const double full = loudness(record(1000), 0.5);
        QVERIFY2(full > 2000, QByteArray::number(full));

        // The last half of each recording: the change has reached the sound card by then.
        m_audio->setVolume(50);
        const double half = loudness(record(1000), 0.5);
        const double expected = full * double(AudioControls::outputLevel(50));
        QVERIFY2(std::abs(half - expected) < expected * 0.25,
            QByteArray::number(half) + " for " + QByteArray::number(expected));

        m_audio->setMuted(true);
        const double muted = loudness(record(1000), 0.5);
        QVERIFY2(muted < full * 0.02, QByteArray::number(muted));
        QVERIFY(isPlaying(*m_manager)); // muted, not paused

        m_audio->setMuted(false);
        const double again = loudness(record(1000), 0.5);
        QVERIFY2(std::abs(again - expected) < expected * 0.25, QByteArray::number(again));
    }

    void seekPastWhatHasArrivedHoldsThePositionUntilItSounds_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        // The ticks take 88200 bytes a second: the slower download keeps running dry after the seek.
        QTest::newRow("download slower than the sound") << qint64(65536);
        QTest::newRow("download faster than the sound") << qint64(131072);
    }

    // A seek past what has arrived, with the rest still coming slowly: what the bar shows is what is heard. Each tick
    // (the start of a second of the song) reaches the sound card as the position reads that second, and while the
    // sound waits for bytes the position stands and the bar says it is buffering.
    void seekPastWhatHasArrivedHoldsThePositionUntilItSounds()
    {
        QFETCH(qint64, bytesPerSecond);
        dropFixturePlayer();
        TestMusicService service;
        service.addSong(QStringLiteral("ticks"), tickWav(60), TestHttpResponse::slowAudio(bytesPerSecond));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("ticks"));
        PlaybackEngine *engine = playerOf(manager);
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager) && engine->position() > 1500, playbackTimeoutMs);
        constexpr qint64 targetMs = 40000;
        QVERIFY(engine->stream()->runFrom(0) < TestAudio::bytesPerSecond * 30); // the target has not arrived

        QElapsedTimer clock;
        clock.start();
        QList<ShownPosition> shown;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        sampler.setInterval(5);
        connect(&sampler, &QTimer::timeout, this, [&] {
            shown << ShownPosition { clock.nsecsElapsed(), engine->position(), manager.isBuffering() };
        });
        Recorder recorder;
        recorder.start(&clock);
        sampler.start();
        engine->seek(targetMs);
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > targetMs + 6500, playbackTimeoutMs);
        sampler.stop();
        const qint64 sinkLatencyNs = configuredSinkLatencyUs() * 1000;
        const QByteArray heard = recorder.stop();

        QList<qint64> ticksNs;
        for (const qsizetype onset : onsetsOf(heard))
            ticksNs << recorder.sampleAtNs(onset) + sinkLatencyNs;
        QVERIFY2(ticksNs.size() >= 6, QByteArray::number(ticksNs.size()));
        for (const qint64 ns : std::as_const(ticksNs)) {
            const qint64 position = shownAt(shown, ns).position;
            if (position < 0)
                continue; // after the last sample
            const qint64 second = (position + 500) / 1000 * 1000;
            QVERIFY2(second >= targetMs, QByteArray::number(position));
            QVERIFY2(std::abs(position - second) <= 250,
                QByteArray::number(position) + " shown as the tick of " + QByteArray::number(second) + " sounded");
        }
        // Where the sound ran dry (no tick for longer than a second and a bit), the bar said so meanwhile.
        for (qsizetype i = 1; i < ticksNs.size(); ++i) {
            if (ticksNs.at(i) - ticksNs.at(i - 1) < 1300000000)
                continue;
            const bool buffered = std::any_of(shown.cbegin(), shown.cend(), [&](const ShownPosition &s) {
                return s.ns > ticksNs.at(i - 1) && s.ns < ticksNs.at(i) && s.buffering;
            });
            QVERIFY2(buffered, "a stall of the sound without the buffering state");
        }
    }

private:
    // A case with a music service of its own (and so its own cache) leaves the fixture's player unused.
    void dropFixturePlayer()
    {
        m_audio.reset();
        m_manager.reset();
    }

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<PlaylistManager> m_manager;
    std::unique_ptr<AudioControls> m_audio;
    QString m_secondSinkModule;
};

QTEST_GUILESS_MAIN(TestPlaybackSound)
#include "tst_playbacksound.moc"
