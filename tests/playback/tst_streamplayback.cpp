// Playing songs that are still arriving, with real audio on the null sink, against a throttled loopback service: the
// length from the first second, seeks inside and past what has arrived, answers that are not the song, songs that
// all fail, late errors, a slow restore, and copies whose length nothing confirms.
#include "eventloopwatch.h"
#include "interfacetranslation.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 20000;
constexpr int longWaitMs = 20000;

// Every position the manager publishes for the song at `index`, and the largest fraction it showed.
struct ProgressLog
{
    QList<qint64> positions;
    float largestPercent = 0;
};

void follow(PlaylistManager &manager, ProgressLog &log, QObject *context)
{
    QObject::connect(&manager, &PlaylistManager::percentChanged, context, [&manager, &log] {
        log.largestPercent = qMax(log.largestPercent, manager.getpercent());
        log.positions << manager.engine()->position();
    });
}

QByteArray cachedCopy(PlaylistManager &manager)
{
    QFile file(cachePathAt(manager, 0));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStreamPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    // The demo's 20 s song at a slow rate read "00:02" and 306 %, and a seek to 0.9 jumped back to what had arrived.
    void slowSongKnowsItsLengthAndSeeksPastWhatHasArrived()
    {
        m_service.addSong(QStringLiteral("slow"), TestAudio::melodyWav(songMs), TestHttpResponse::slowAudio(256000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("slow"));
        queueSong(manager, QStringLiteral("next"));
        ProgressLog progress;
        follow(manager, progress, this);

        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), longWaitMs);
        QCOMPARE(manager.durationstr(), QStringLiteral("00:20"));
        QCOMPARE(manager.playerDuration(), qint64(songMs));
        QTRY_VERIFY(manager.getpercent() > 0);
        const qint64 arrived = playerOf(manager)->stream()->arrivedBytes();
        QVERIFY2(arrived < TestAudio::bytesPerSecond * 10, QByteArray::number(arrived)); // 0.9 has not arrived

        QSignalSpy buffering(&manager, &PlaylistManager::bufferingChanged);
        LogCapture log;
        manager.setposistion(0.9f);
        QVERIFY(manager.isBuffering()); // the bar shows it waits
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager) && playerOf(manager)->position() > 18100, longWaitMs);
        QTRY_VERIFY(!manager.isBuffering()); // and that it no longer does
        QVERIFY(buffering.count() >= 2);
        // The bytes it waited for were asked for from about the target, not a margin before it (which at 64 kB/s
        // would be a second of waiting).
        const qint64 targetByte = qint64(double(playerOf(manager)->stream()->totalSize()) * 0.9);
        qint64 nearestBelow = -1;
        for (const TestHttpRequest &request : m_service.server().requests()) {
            const QByteArray range = request.header("Range");
            const qint64 start = range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : -1;
            if (request.path == m_service.audioPath(QStringLiteral("slow")) && start <= targetByte)
                nearestBelow = qMax(nearestBelow, start);
        }
        QVERIFY2(nearestBelow > targetByte - 8 * 1024, QByteArray::number(targetByte - nearestBelow));
        const int heardFrom = int(progress.positions.size());
        // The rest of the song is heard, and then the next song starts (its URL, asked for ahead, had none).
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("获取播放 URL 失败")), longWaitMs);
        const QList<qint64> after = progress.positions.mid(heardFrom);
        QVERIFY(!after.isEmpty());
        QVERIFY2(*std::min_element(after.cbegin(), after.cend()) >= 17900, "went back before the target");
        QVERIFY2(after.constLast() >= songMs - 700, QByteArray::number(after.constLast()));
        QVERIFY2(progress.largestPercent <= 1.0f, QByteArray::number(progress.largestPercent));
    }

    void seekInsideWhatHasArrivedSoundsAtOnce()
    {
        m_service.addSong(QStringLiteral("fast"), TestAudio::melodyWav(songMs), TestHttpResponse::slowAudio(800000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("fast"));
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), longWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            playerOf(manager)->stream()->arrivedBytes() > TestAudio::bytesPerSecond * 12, longWaitMs);
        QVERIFY(!playerOf(manager)->stream()->isWhole());

        manager.setposistion(0.5f);
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(manager)->position() > 10100 && isPlaying(manager), 2000);
        QVERIFY(!playerOf(manager)->isBuffering());
    }

    // Under a slow download the first part takes seconds to arrive: the bar shows the chosen song at once, buffering
    // and not paused, instead of the song before it (or none), and leaves the buffering state when the sound starts.
    // A song left before its sound started never takes over.
    void chosenSongShowsAtOnceWhileItsStartArrives_data()
    {
        QTest::addColumn<bool>("leftBeforeItStarts");
        QTest::newRow("plays") << false;
        QTest::newRow("left for a cached song") << true;
    }

    void chosenSongShowsAtOnceWhileItsStartArrives()
    {
        QFETCH(bool, leftBeforeItStarts);
        m_service.addSong(QStringLiteral("slow"), TestAudio::melodyWav(songMs), TestHttpResponse::slowAudio(128000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("old"));
        queueSong(manager, QStringLiteral("slow"));
        queueSong(manager, QStringLiteral("other"));
        QVERIFY(writeCachedSong(manager, 0, 8000));
        QVERIFY(writeCachedSong(manager, 2, 8000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        manager.seekToPercent(0.5);
        QTRY_VERIFY(manager.getpercent() > 0.4f);
        manager.playstop();
        QTRY_VERIFY(manager.isPaused() && !isPlaying(manager));

        QStringList titlesShown;
        QList<bool> soundingWhenShown;
        connect(&manager, &PlaylistManager::currentSongChanged, this, [&] {
            titlesShown << manager.currentTitle();
            soundingWhenShown << isPlaying(manager);
        });
        manager.playSongbyindex(1);
        QTRY_COMPARE(manager.currentTitle(), QStringLiteral("歌曲slow"));
        QCOMPARE(titlesShown.value(0), QStringLiteral("歌曲slow"));
        QCOMPARE(soundingWhenShown.value(0), false); // shown before any of its sound
        QVERIFY(manager.isBuffering());
        QVERIFY(!manager.isPaused()); // the play button reads as playing: it is on its way
        // Not the song before's place and length.
        QCOMPARE(manager.getpercent(), 0.0f);
        QCOMPARE(manager.getpercentstr(), QStringLiteral("00:00"));
        QCOMPARE(manager.durationstr(), QStringLiteral("00:03")); // the catalogue's, until the decoder knows
        QVERIFY(m_service.audioRequests(QStringLiteral("slow")) <= 1);

        if (leftBeforeItStarts) {
            manager.playSongbyindex(2);
            QTRY_VERIFY(isPlaying(manager));
            QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲other"));
            QVERIFY(!manager.isBuffering());
            // The slow song's first part arrives after it was left (its download goes on into the cache): the other
            // song goes on.
            const QFileInfo cached(cachePathAt(manager, 1));
            const auto arrived = [&cached] {
                const QFileInfoList parts
                    = cached.dir().entryInfoList({ cached.fileName() + QStringLiteral(".*.part") });
                return parts.isEmpty() ? qint64(0) : parts.constFirst().size();
            };
            QTRY_VERIFY_WITH_TIMEOUT(arrived() >= 600000, longWaitMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), longWaitMs);
            QVERIFY(!manager.isBuffering());
            QVERIFY(!manager.isPaused());
        }
        QCOMPARE(manager.currentTitle(), leftBeforeItStarts ? QStringLiteral("歌曲other") : QStringLiteral("歌曲slow"));
    }

    // A play URL whose audio answers 404 or a web page: the bar shows the new song, paused, a notice says why, and the next song
    // starts as after a player error.
    void songWhoseAudioFailsShowsWhyAndMovesOn_data()
    {
        QTest::addColumn<TestHttpResponse>("answer");
        QTest::addColumn<QString>("why"); // what the notice names as the cause
        QTest::newRow("404") << TestHttpResponse::json("not found", 404) << "404";
        const QByteArray page = "\n<!DOCTYPE html><html><head><title>请登录</title></head><body>请先登录</body></html>";
        TestHttpResponse webPage = TestHttpResponse::json(page);
        webPage.contentType = "text/html; charset=utf-8";
        QTest::newRow("a web page") << webPage << "网页";
        webPage.contentType = "audio/mpeg";
        QTest::newRow("a web page labelled as audio") << webPage << "网页";
    }

    void songWhoseAudioFailsShowsWhyAndMovesOn()
    {
        QFETCH(TestHttpResponse, answer);
        QFETCH(QString, why);
        TestHttpResponse missing = answer;
        m_service.addSong(QStringLiteral("missing"), QByteArray(), missing);
        m_service.server().setResponse(m_service.audioPath(QStringLiteral("missing")), missing);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("old"));
        queueSong(manager, QStringLiteral("missing"));
        queueSong(manager, QStringLiteral("after"));
        QVERIFY(writeCachedSong(manager, 0, 4000));
        QVERIFY(writeCachedSong(manager, 2, 4000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));

        QSignalSpy notices(&manager, &PlaylistManager::playbackNotice);
        bool playingAtTheNotice = true;
        connect(&manager, &PlaylistManager::playbackNotice, this,
            [&] { playingAtTheNotice = !manager.isPaused() || isPlaying(manager); });
        QStringList titlesShown;
        QList<bool> pausedWhenShown;
        connect(&manager, &PlaylistManager::currentSongChanged, this, [&] {
            titlesShown << manager.currentTitle();
            pausedWhenShown << manager.isPaused();
        });
        manager.playSongbyindex(1);
        QTRY_COMPARE(notices.count(), 1);
        QVERIFY2(notices.at(0).at(0).toString().contains(QStringLiteral("歌曲missing")),
            qPrintable(notices.at(0).at(0).toString()));
        QVERIFY2(notices.at(0).at(0).toString().contains(why), qPrintable(notices.at(0).at(0).toString()));
        QVERIFY(titlesShown.contains(QStringLiteral("歌曲missing")));
        QVERIFY(!playingAtTheNotice); // no song reads as playing while the failed one shows
        QTRY_COMPARE(manager.currentIndex(), 2);
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲after"));
        QVERIFY(!manager.isPaused());
        QVERIFY(!QFile::exists(cachePathAt(manager, 1)));
    }

    void queueOfFailingSongsStops_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failed"); // how the notice of each song begins; %1 is its title
        QTest::addColumn<QString>("stopped");
        QTest::newRow("zh") << "zh"
                            << "《%1》无法播放：音频下载失败（"
                            << "播放队列中的歌曲都无法播放，已停止播放";
        QTest::newRow("en") << "en"
                            << "“%1” cannot play: the audio download failed ("
                            << "None of the songs in the play queue can play; playback has stopped";
    }

    // Songs that all fail stop the player after each has failed once in a row, instead of cycling without end; the
    // user is told of each and of the stop.
    void queueOfFailingSongsStops()
    {
        QFETCH(QString, language);
        QFETCH(QString, failed);
        QFETCH(QString, stopped);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        PlaylistManager manager;
        const QStringList songs { QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3") };
        for (const QString &hash : songs) {
            m_service.addSong(hash, QByteArray());
            m_service.server().setResponse(m_service.audioPath(hash), TestHttpResponse::json("gone", 404));
            queueSong(manager, hash);
        }
        QSignalSpy notices(&manager, &PlaylistManager::playbackNotice);
        manager.playSongbyindex(0);
        QTRY_COMPARE(notices.count(), 4); // one per song, then the stop
        for (int i = 0; i < songs.size(); ++i) {
            const QString notice = notices.at(i).at(0).toString();
            QVERIFY2(notice.startsWith(failed.arg(QStringLiteral("歌曲") + songs.at(i))) && notice.contains(u"404"),
                qPrintable(notice));
        }
        QCOMPARE(notices.constLast().at(0).toString(), stopped);
        QTest::qWait(1500);
        QCOMPARE(notices.count(), 4);
        for (const QString &hash : songs)
            QCOMPARE(m_service.audioRequests(hash), 1);
        QVERIFY(manager.isPaused());
        QVERIFY(!isPlaying(manager));
    }

    // An error page stored as a song's cached copy: the decoder rejects it, it is removed, and the song is
    // downloaded once more and plays.
    void rejectedCachedCopyIsDownloadedAgain()
    {
        const QByteArray audio = TestAudio::melodyWav(3000);
        m_service.addSong(QStringLiteral("page"), audio);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("page"));
        QFile copy(cachePathAt(manager, 0));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("<html><body>502 Bad Gateway</body></html>");
        copy.close();

        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager) && manager.getpercent() > 0, longWaitMs);
        QCOMPARE(manager.currentIndex(), 0);
        QCOMPARE(m_service.audioRequests(QStringLiteral("page")), 1);
        QTRY_COMPARE(cachedCopy(manager), audio);
    }

    // A 200 answer whose body is an error page: the decoder rejects it, the next song plays, and the page does not stay
    // behind as the song's cached copy that every later play would fail on, whether it was shorter or longer than the
    // part that starts playback, and whether the rest of it was still arriving (the decoder's probe of it must not
    // hold the GUI thread meanwhile: this service answers on that thread).
    void pageAnsweredAsTheSongIsNotCached_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::newRow("short page") << 1 << qint64(0);
        QTest::newRow("page longer than the start") << 30000 << qint64(0);
        QTest::newRow("long page still arriving") << 60000 << qint64(400000);
    }

    void pageAnsweredAsTheSongIsNotCached()
    {
        QFETCH(int, repeats);
        QFETCH(qint64, bytesPerSecond);
        TestHttpResponse page = TestHttpResponse::slowAudio(bytesPerSecond);
        page.contentType = "text/html";
        m_service.addSong(QStringLiteral("page"), QByteArray("<p>502 Bad Gateway</p>\n").repeated(repeats), page);
        m_service.addSong(QStringLiteral("after"), TestAudio::melodyWav(3000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("page"));
        queueSong(manager, QStringLiteral("after"));
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(manager.currentIndex() == 1 && isPlaying(manager), longWaitMs);
        QTest::qWait(int(bytesPerSecond > 0 ? 4000 : 0)); // the rest of the long page arrives meanwhile
        QVERIFY(!QFile::exists(cachePathAt(manager, 0)));
    }

    // The backend's error reports are queued: one about the song the user just left must not skip the new one.
    void errorOfAReplacedSourceIsIgnored()
    {
        PlaylistManager manager;
        QVERIFY(queueCachedSongs(
            manager, { QStringLiteral("left"), QStringLiteral("chosen"), QStringLiteral("third") }, 3000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        const quint64 leftSource = playerOf(manager)->sourceId();
        manager.playSongbyindex(1);
        LogCapture log;
        playerOf(manager)->handlePlayerError(leftSource, PlaybackEngine::FormatError, QStringLiteral("Invalid data"));
        QTRY_VERIFY(isPlaying(manager));
        QTest::qWait(300);
        QCOMPARE(manager.currentIndex(), 1);
        QVERIFY(!log.contains(QStringLiteral("播放出错:")));
        QVERIFY(!manager.isPaused());
    }

    // The restore of a song whose audio server takes 3 s to answer keeps the window responsive.
    void restoreFromASlowServerKeepsTheEventLoopTurning()
    {
        TestHttpResponse late;
        late.delayMs = 3000;
        m_service.addSong(QStringLiteral("late"), TestAudio::melodyWav(4000), late);
        const QJsonObject song { { QStringLiteral("title"), QStringLiteral("歌曲late") },
            { QStringLiteral("songhash"), QStringLiteral("late") },
            { QStringLiteral("url"), m_service.audioUrl(QStringLiteral("late")) },
            { QStringLiteral("singername"), QStringLiteral("歌手") },
            { QStringLiteral("duration"), QStringLiteral("00:04") } };
        QFile queue(m_service.environment().cacheDir() + QStringLiteral("/playlist_cache.json"));
        QVERIFY(queue.open(QIODevice::WriteOnly));
        queue.write(QJsonDocument(QJsonObject { { QStringLiteral("playlist"), QJsonArray { song } },
                                      { QStringLiteral("currentIndex"), 0 }, { QStringLiteral("percent"), 0.5 } })
                        .toJson(QJsonDocument::Compact));
        queue.close();

        PlaylistManager manager;
        EventLoopWatch watch;
        manager.restoreLastPlayback();
        QTRY_VERIFY_WITH_TIMEOUT(isLoadedAndPaused(playerOf(manager)), longWaitMs);
        // Held for the server's answer, the loop would stand still for its 3 s.
        QVERIFY2(watch.longestGapMs() < 1500, QByteArray::number(watch.longestGapMs()));
        QVERIFY(manager.isPaused());
        QCOMPARE(playerOf(manager)->source(), QUrl(m_service.audioUrl(QStringLiteral("late"))));
        QTRY_VERIFY2(
            qAbs(playerOf(manager)->position() - 2000) < 150, QByteArray::number(playerOf(manager)->position()));
    }

    // An answer without a declared length that the server closes early is not kept as the song's cached copy; a
    // whole one is.
    // The song's length comes from the catalogue or, without one there, from the decoder (the WAV header declares
    // the length of its data).
    void copyOfUnconfirmedLengthIsKeptOnlyWhenWhole_data()
    {
        QTest::addColumn<int>("sentMs");
        QTest::addColumn<QString>("catalogueLength");
        QTest::addColumn<bool>("kept");
        QTest::newRow("cut to a third") << 2000 << QStringLiteral("00:06") << false;
        QTest::newRow("cut to a third, no length in the catalogue") << 2000 << QString() << false;
        QTest::newRow("whole") << 6000 << QStringLiteral("00:06") << true;
        QTest::newRow("whole, no length in the catalogue") << 6000 << QString() << true;
    }

    void copyOfUnconfirmedLengthIsKeptOnlyWhenWhole()
    {
        QFETCH(int, sentMs);
        QFETCH(QString, catalogueLength);
        QFETCH(bool, kept);
        TestHttpResponse undeclared;
        undeclared.sendContentLength = false;
        m_service.addSong(QStringLiteral("u"),
            TestAudio::melodyWav(6000).left(
                TestAudio::wavHeaderBytes + qint64(TestAudio::bytesPerSecond) * sentMs / 1000),
            undeclared);
        PlaylistManager manager;
        manager.addSong(QStringLiteral("歌曲u"), QStringLiteral("u"), QStringLiteral("歌手"), {}, {}, catalogueLength);
        QSignalSpy ended(playerOf(manager), &PlaybackEngine::ended);
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), longWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() > 0, longWaitMs);
        QCOMPARE(QFile::exists(cachePathAt(manager, 0)), kept);
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestStreamPlayback)
#include "tst_streamplayback.moc"
