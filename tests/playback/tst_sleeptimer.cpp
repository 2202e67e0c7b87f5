// The sleep timer (定时关闭) with real playback of cached songs: the fade as the sound card hears it, the pause and the
// saved queue and position that a restart resumes from, "播完当前歌曲" in each play mode, cancelling, and the
// listener pausing, changing song or joining a room while it runs. Minutes are shortened here (setTiming); the fade
// that is recorded lasts its real five seconds.
#include "playback/audiocontrols.h"
#include "playback/sleeptimer.h"
#include "playback/transport.h"
#include "playbacktesting.h"
#include "testenvironment.h"
#include "tonerecording.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace PlaybackTesting;
using namespace ToneRecording;

namespace {

constexpr int playbackTimeoutMs = 20000;
constexpr int windowMs = 100;

// Appends a song whose cached copy is a steady tone of `seconds`, its catalogue length saying so.
bool queueTone(PlaylistManager &manager, const QString &hash, int seconds, double hz = toneHz)
{
    manager.addSong(QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手"), QString(), QStringLiteral("专辑"),
        SongTime::fromSeconds(seconds));
    QFile file(cachePathAt(manager, manager.playlistcount() - 1));
    return file.open(QIODevice::WriteOnly) && file.write(sineWav(seconds, hz)) > 0;
}

// Root mean square of each 100 ms of a mono 16-bit recording.
QList<double> levels(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    constexpr qsizetype window = sampleRate * windowMs / 1000;
    QList<double> result;
    for (qsizetype from = 0; from + window <= raw.size() / 2; from += window) {
        double energy = 0;
        for (qsizetype i = from; i < from + window; ++i)
            energy += double(samples[i]) * samples[i];
        result << std::sqrt(energy / window);
    }
    return result;
}

double loudness(const QByteArray &raw)
{
    const QList<double> all = levels(raw);
    // The second half: a change made just before has reached the sound card by then.
    const QList<double> late = all.mid(all.size() / 2);
    return late.isEmpty() ? 0 : std::accumulate(late.begin(), late.end(), 0.0) / double(late.size());
}

QByteArray record(int ms)
{
    Recorder recorder;
    recorder.start();
    wait(ms);
    return recorder.stop();
}

QJsonObject savedQueue(const TestEnvironment &environment)
{
    return QJsonDocument::fromJson(fileContent(environment.cacheDir() + QStringLiteral("/playlist_cache.json")))
        .object();
}

} // namespace

class TestSleepTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_environment.clearCache();
        m_manager = std::make_unique<PlaylistManager>();
        m_audio = std::make_unique<AudioControls>(m_manager.get());
        m_manager->transport()->setPlayMode(Transport::Loop);
    }

    void cleanup()
    {
        m_audio.reset();
        m_manager.reset();
    }

    // The whole end as the listener hears it: full level until the minutes are up, then a fall to silence over about
    // five seconds, the song paused there, the volume setting untouched, the next play at that volume, and a restart
    // that resumes where the music stopped.
    void minutesEndWithAFadeAndAPause()
    {
        QVERIFY(queueTone(*m_manager, QStringLiteral("tone"), 40));
        m_audio->setVolume(80);
        QSignalSpy volumeChanges(m_audio.get(), &AudioControls::volumeChanged);
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 500, playbackTimeoutMs);

        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(1000, SleepTimer::fadeMs);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        Recorder recorder;
        recorder.start();
        timer.start(1);
        QVERIFY(timer.isActive());
        QVERIFY(fired.wait(15000));
        const QByteArray heard = recorder.stop();

        // The fall: from the first step below 90 % of the level the minutes left to the first below 1 %.
        const QList<double> level = levels(heard);
        QVERIFY2(level.size() > 55, QByteArray::number(level.size()));
        const double full = level.at(5);
        QVERIFY2(full > 1500, QByteArray::number(full));
        const auto below = [&](double share) {
            return qsizetype(std::find_if(level.begin(), level.end(), [&](double l) { return l < full * share; })
                - level.begin());
        };
        const qsizetype fadeFrom = below(0.9);
        const qsizetype silentFrom = below(0.01);
        QVERIFY2(fadeFrom >= 8, QByteArray::number(fadeFrom)); // not before the minute (1 s) was up
        const qint64 fallMs = (silentFrom - fadeFrom) * windowMs;
        QVERIFY2(fallMs >= 3500 && fallMs <= 6000, QByteArray::number(fallMs));
        // Halfway it is clearly quieter, and clearly not silent yet.
        const double middle = level.at(fadeFrom + 2500 / windowMs) / full;
        QVERIFY2(middle > 0.08 && middle < 0.6, QByteArray::number(middle));
        for (qsizetype i = silentFrom; i < level.size(); ++i)
            QVERIFY2(level.at(i) < full * 0.03, QByteArray::number(i));

        QVERIFY(m_manager->isPaused());
        QVERIFY(!isPlaying(*m_manager));
        QVERIFY(!timer.isActive());
        QCOMPARE(m_audio->volume(), 80);
        QVERIFY(volumeChanges.isEmpty());
        QCOMPARE(playerOf(*m_manager)->volume(), AudioControls::outputLevel(80));
        QCOMPARE(playerOf(*m_manager)->fadeLevel(), 1.0f);

        // Saved where it stopped, about seven seconds in.
        const QJsonObject saved = savedQueue(m_environment);
        QCOMPARE(saved.value(QStringLiteral("currentIndex")).toInt(), 0);
        const double fraction = saved.value(QStringLiteral("percent")).toDouble();
        const qint64 stoppedAt = playerOf(*m_manager)->position();
        QVERIFY2(stoppedAt > 5500 && stoppedAt < 9000, QByteArray::number(stoppedAt));
        QVERIFY2(std::abs(fraction * 40000 - double(stoppedAt)) < 500, QByteArray::number(fraction));

        // Played again, at the listener's volume.
        m_manager->transport()->play();
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > stoppedAt + 300,
            playbackTimeoutMs);
        const double again = loudness(record(1000));
        QVERIFY2(std::abs(again - full) < full * 0.2, QByteArray::number(again) + " for " + QByteArray::number(full));

        // The next start resumes where the timer stopped the music.
        m_audio.reset();
        m_manager.reset();
        m_manager = std::make_unique<PlaylistManager>();
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("歌曲tone"));
        m_manager->restoreLastPlayback();
        PlaybackEngine *restored = playerOf(*m_manager);
        QTRY_VERIFY(!m_manager->isRestoringLastPlayback());
        QVERIFY(restored->duration() > 0);
        QTRY_VERIFY2(std::abs(restored->position() - qint64(fraction * 40000)) < 300,
            QByteArray::number(restored->position()));
        QVERIFY(m_manager->isPaused());
        m_manager->transport()->play();
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > stoppedAt,
            playbackTimeoutMs);
        QVERIFY(playerOf(*m_manager)->position() < stoppedAt + 3000);
    }

    // Cancelled in the middle of the fade, the song plays on at once at the listener's volume.
    void cancelDuringTheFadeRestoresTheLevel()
    {
        QVERIFY(queueTone(*m_manager, QStringLiteral("tone"), 40));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 500, playbackTimeoutMs);
        const double full = loudness(record(800));
        QVERIFY2(full > 2000, QByteArray::number(full));

        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(200, SleepTimer::fadeMs);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        timer.start(1);
        QTRY_VERIFY(timer.isFading());
        QTRY_VERIFY(playerOf(*m_manager)->fadeLevel() < 0.4f);
        QVERIFY(loudness(record(600)) < full * 0.5);
        timer.cancel();
        QVERIFY(!timer.isActive());
        QCOMPARE(playerOf(*m_manager)->fadeLevel(), 1.0f);
        const double after = loudness(record(1000));
        QVERIFY2(std::abs(after - full) < full * 0.2, QByteArray::number(after));
        QVERIFY(isPlaying(*m_manager));
        QVERIFY(fired.isEmpty());
    }

    // Cancelled before its minutes are up, nothing happens when they would have been.
    void cancelledTimerDoesNotFire()
    {
        QVERIFY(queueTone(*m_manager, QStringLiteral("tone"), 30));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(100, 500);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        QSignalSpy changed(&timer, &SleepTimer::changed);
        timer.start(2);
        QCOMPARE(timer.minutes(), 2);
        timer.cancel();
        QVERIFY(!timer.isActive());
        QCOMPARE(timer.remainingText(), QString());
        QCOMPARE(changed.count(), 2);
        // A clock started with the timer's own minutes and fade: once it has run out, the timer would have ended.
        QTimer witness;
        witness.setSingleShot(true);
        witness.setTimerType(Qt::PreciseTimer);
        QSignalSpy witnessed(&witness, &QTimer::timeout);
        witness.start(2 * 100 + 500 + 200);
        QVERIFY(witnessed.wait());
        QVERIFY(fired.isEmpty());
        QVERIFY(isPlaying(*m_manager));
        QVERIFY(!m_manager->isPaused());
        QCOMPARE(playerOf(*m_manager)->fadeLevel(), 1.0f);
    }

    // "播完当前歌曲" stops at the song's end in every mode: nothing plays on, the song that would have followed waits
    // paused at its start (on the last song of 顺序播放 it stays there), the last seconds fade, and it is saved.
    void songEndPausesInsteadOfGoingOn_data()
    {
        QTest::addColumn<Transport::PlayMode>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("setOnceTheNextIsReady"); // chosen after the next song was made ready to follow
        QTest::addColumn<int>("waiting"); // the row that waits, paused
        QTest::newRow("列表循环") << Transport::Loop << 0 << false << 1;
        QTest::newRow("列表循环, the last song") << Transport::Loop << 2 << false << 0;
        QTest::newRow("列表循环, next song already made ready") << Transport::Loop << 0 << true << 1;
        QTest::newRow("单曲循环") << Transport::RepeatOne << 1 << false << 1;
        QTest::newRow("单曲循环, next song already made ready") << Transport::RepeatOne << 1 << true << 1;
        QTest::newRow("顺序播放") << Transport::Sequential << 1 << false << 2;
        QTest::newRow("顺序播放, the last song") << Transport::Sequential << 2 << false << 2;
    }

    void songEndPausesInsteadOfGoingOn()
    {
        QFETCH(Transport::PlayMode, mode);
        QFETCH(int, start);
        QFETCH(bool, setOnceTheNextIsReady);
        QFETCH(int, waiting);
        for (const QString &hash : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") })
            QVERIFY(queueTone(*m_manager, hash, 3));
        m_manager->transport()->setPlayMode(mode);
        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(100, 1000);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        PlaybackEngine *engine = playerOf(*m_manager);
        QSignalSpy advanced(engine, &PlaybackEngine::advanced);
        QSignalSpy ended(engine, &PlaybackEngine::ended);
        float quietest = 1.0f;
        qint64 latest = 0;
        bool startedAgain = false;
        QObject watching;
        connect(engine, &PlaybackEngine::positionChanged, &watching, [&](qint64 position) {
            quietest = std::min(quietest, engine->fadeLevel());
            startedAgain = startedAgain || position < latest - 500;
            latest = position;
        });
        if (!setOnceTheNextIsReady)
            timer.startUntilSongEnd();
        m_manager->playSongbyindex(start);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        const QString playing = m_manager->currentTitle();
        if (setOnceTheNextIsReady) {
            QTRY_VERIFY(!engine->nextSource().isEmpty());
            timer.startUntilSongEnd();
            QVERIFY(engine->nextSource().isEmpty());
        }
        QVERIFY(timer.stopsAtSongEnd());
        QVERIFY(fired.wait(playbackTimeoutMs));

        QCOMPARE(ended.count(), 1);
        QVERIFY(advanced.isEmpty());
        QVERIFY(!startedAgain);
        QVERIFY2(quietest < 0.3f, QByteArray::number(quietest)); // the last second faded
        QVERIFY(!timer.isActive());
        QCOMPARE(engine->fadeLevel(), 1.0f);
        QVERIFY(m_manager->isPaused());
        QCOMPARE(m_manager->currentIndex(), waiting);
        QCOMPARE(m_manager->currentTitle(), m_manager->playlist().at(waiting).title);
        if (waiting != start || mode == Transport::RepeatOne) {
            // The song that waits is loaded paused at its start.
            QCOMPARE(m_manager->getpercentstr(), QStringLiteral("00:00"));
            QTRY_VERIFY(isLoadedAndPaused(engine));
            QVERIFY(!engine->wantsToPlay());
            QCOMPARE(engine->position(), 0);
        } else {
            QCOMPARE(m_manager->currentTitle(), playing);
        }
        const QJsonObject saved = savedQueue(m_environment);
        QCOMPARE(saved.value(QStringLiteral("currentIndex")).toInt(), waiting);
        if (waiting != start || mode == Transport::RepeatOne)
            QCOMPARE(saved.value(QStringLiteral("percent")).toDouble(), 0.0);

        // The next play is the waiting song, at full level.
        m_manager->transport()->play();
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        QCOMPARE(m_manager->currentIndex(), waiting);
        QCOMPARE(engine->fadeLevel(), 1.0f);
    }

    // "播完当前歌曲" waits for the end of whatever song plays: the listener changes to another, and that one's end
    // stops the music; pausing on the way does not end it.
    void songEndFollowsTheSongPlaying()
    {
        QVERIFY(queueTone(*m_manager, QStringLiteral("long"), 60));
        QVERIFY(queueTone(*m_manager, QStringLiteral("short"), 2));
        QVERIFY(queueTone(*m_manager, QStringLiteral("after"), 3));
        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(100, 1000);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() > 300, playbackTimeoutMs);
        timer.startUntilSongEnd();
        QTRY_VERIFY(timer.remainingMs() > 55000 && timer.remainingMs() <= 60000);
        // Whole seconds rounded up: 59.7 s left reads "01:00".
        QVERIFY2(timer.remainingText() == QLatin1String("01:00") || timer.remainingText().startsWith(QLatin1String("00:5")),
            qPrintable(timer.remainingText()));

        m_manager->transport()->pause();
        QVERIFY(timer.stopsAtSongEnd());
        m_manager->playSongbyindex(1);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        QTRY_VERIFY(timer.remainingMs() > 0 && timer.remainingMs() <= 2000);
        QVERIFY(fired.wait(playbackTimeoutMs));
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("歌曲after"));
        QVERIFY(m_manager->isPaused());
    }

    // The minutes run by the clock: a song changed meanwhile is the one that fades and pauses; a player the listener
    // paused stays paused, and its queue is saved all the same.
    void minutesRunThroughPausesAndSongChanges_data()
    {
        QTest::addColumn<bool>("pauseFirst");
        QTest::newRow("song changed") << false;
        QTest::newRow("paused by the listener") << true;
    }

    void minutesRunThroughPausesAndSongChanges()
    {
        QFETCH(bool, pauseFirst);
        QVERIFY(queueTone(*m_manager, QStringLiteral("a"), 30));
        QVERIFY(queueTone(*m_manager, QStringLiteral("b"), 30));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(400, 300);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        QObject watching;
        bool faded = false;
        connect(&timer, &SleepTimer::changed, &watching, [&] { faded = faded || timer.isFading(); });
        timer.start(1);
        if (pauseFirst) {
            m_manager->transport()->pause();
            QVERIFY(m_manager->isPaused());
        } else {
            m_manager->transport()->next();
            QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && m_manager->currentIndex() == 1, playbackTimeoutMs);
        }
        QVERIFY(timer.isActive());
        QVERIFY(fired.wait(5000));
        QCOMPARE(m_manager->currentIndex(), pauseFirst ? 0 : 1);
        QVERIFY(m_manager->isPaused());
        QTRY_VERIFY(!isPlaying(*m_manager));
        QCOMPARE(savedQueue(m_environment).value(QStringLiteral("currentIndex")).toInt(), pauseFirst ? 0 : 1);
        // Paused, there was nothing to fade.
        QCOMPARE(faded, !pauseFirst);
        QCOMPARE(playerOf(*m_manager)->fadeLevel(), 1.0f);
    }

    // The listener pausing during the fade has done what the timer was about to: it ends there.
    void pauseDuringTheFadeEndsTheTimer()
    {
        QVERIFY(queueTone(*m_manager, QStringLiteral("a"), 30));
        m_manager->playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        SleepTimer &timer = *m_manager->sleepTimer();
        timer.setTiming(100, 10000);
        QSignalSpy fired(&timer, &SleepTimer::fired);
        timer.start(1);
        QTRY_VERIFY(timer.isFading());
        QTRY_VERIFY(playerOf(*m_manager)->fadeLevel() < 0.9f);
        m_manager->transport()->pause();
        QCOMPARE(fired.count(), 1);
        QVERIFY(!timer.isActive());
        QCOMPARE(playerOf(*m_manager)->fadeLevel(), 1.0f);
        m_manager->transport()->play();
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), playbackTimeoutMs);
        QCOMPARE(fired.count(), 1);
    }

    // The countdown as the listener reads it: the minutes chosen, then a second less.
    void countdownText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::newRow("15") << 15 << "15:00" << "14:59";
        QTest::newRow("45") << 45 << "45:00" << "44:59";
        QTest::newRow("90, past an hour") << 90 << "90:00" << "89:59";
    }

    void countdownText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, first);
        QFETCH(QString, next);
        SleepTimer &timer = *m_manager->sleepTimer();
        QVERIFY(SleepTimer::choices().contains(minutes));
        timer.setTiming(6000, 500); // a shown second lasts 100 ms
        QSignalSpy remaining(&timer, &SleepTimer::remainingChanged);
        timer.start(minutes);
        QCOMPARE(timer.remainingText(), first);
        QCOMPARE(timer.minutes(), minutes);
        QVERIFY(!timer.stopsAtSongEnd());
        QTRY_COMPARE(timer.remainingText(), next);
        // One change a shown second, not a flood.
        QTRY_VERIFY(remaining.count() >= 5);
        const int shownSeconds = minutes * 60 - int(timer.remainingMs() / 1000);
        QVERIFY2(remaining.count() <= shownSeconds + 3, QByteArray::number(remaining.count()));
        timer.cancel();
    }

    // In a listen-together room the room decides: joining cancels the timer, and it cannot be set there.
    void roomDecides()
    {
        SleepTimer &timer = *m_manager->sleepTimer();
        QVERIFY(timer.isAvailable());
        timer.start(30);
        QVERIFY(timer.isActive());
        m_manager->changeplaylisttype(PlaylistManager::TOGETHER);
        QVERIFY(!timer.isAvailable());
        QVERIFY(!timer.isActive());
        timer.start(15);
        timer.startUntilSongEnd();
        QVERIFY(!timer.isActive());
        m_manager->changeplaylisttype(PlaylistManager::NORMAL);
        QVERIFY(timer.isAvailable());
        timer.startUntilSongEnd();
        QVERIFY(timer.stopsAtSongEnd());
    }

private:
    TestEnvironment m_environment;
    std::unique_ptr<PlaylistManager> m_manager;
    std::unique_ptr<AudioControls> m_audio;
};

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleeptimer.moc"
