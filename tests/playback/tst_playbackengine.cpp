// The player side with real playback: the audio cache, play-while-download, the end of a song, pause, resume and
// seek, and recovery from player errors, against a loopback music service.
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace PlaybackTesting;

namespace {

constexpr int playbackTimeoutMs = 20000;

// The threads of this process, each as "id/start time (name)": the start time tells a new thread from an ended one
// whose id has been given again.
QSet<QString> threadsOfThisProcess()
{
    QSet<QString> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = fileContent(tasks.filePath(id + QStringLiteral("/stat")));
        // "id (name) state ppid ...": the start time is the 20th field after the name.
        const qsizetype nameEnd = stat.lastIndexOf(')');
        if (nameEnd < 0)
            continue; // ended while being read
        const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
        if (fields.size() < 20)
            continue;
        const QByteArray name = stat.mid(stat.indexOf('(') + 1, nameEnd - stat.indexOf('(') - 1);
        threads.insert(id + QLatin1Char('/') + QString::fromLatin1(fields.at(19)) + QStringLiteral(" (")
            + QString::fromUtf8(name) + QLatin1Char(')'));
    }
    return threads;
}

// The threads running now that were not running at `before`.
QStringList threadsStartedSince(const QSet<QString> &before)
{
    QStringList started = (threadsOfThisProcess() - before).values();
    started.sort();
    return started;
}

QStringList partialFiles(const TestEnvironment &environment)
{
    return QDir(environment.cacheDir()).entryList({ QStringLiteral("*.part") }, QDir::Files);
}

} // namespace

class TestPlaybackEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void uncachedSongPlaysWhileItDownloads()
    {
        const QByteArray audio = TestAudio::melodyWav(5000);
        TestHttpResponse throttled;
        throttled.bytesPerSecond = 400000;
        m_service.addSong(QStringLiteral("h1"), audio, throttled);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("h1"));
        LogCapture log;
        PlaybackEngine *player = playerOf(manager);
        qint64 bytesWhenSourceSet = -1;
        connect(&manager, &PlaylistManager::isPausedChanged, this, [&] {
            if (player->hasSource() && bytesWhenSourceSet < 0)
                bytesWhenSourceSet = player->stream()->arrivedBytes();
        });

        manager.playSongbyindex(0);
        // The download's file is there before playback could start; the cache file only once it is whole.
        QTRY_COMPARE(partialFiles(m_service.environment()).size(), 1);
        QVERIFY(player->source().isEmpty());
        QVERIFY(!QFile::exists(cachePathAt(manager, 0)));

        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), playbackTimeoutMs);
        QVERIFY2(bytesWhenSourceSet >= 512000, QByteArray::number(bytesWhenSourceSet));
        QVERIFY(bytesWhenSourceSet < audio.size());
        // The whole song's length from the first second, not a guess from the part that has arrived.
        QTRY_COMPARE(manager.durationstr(), QStringLiteral("00:05"));
        QVERIFY(log.contains(QStringLiteral("开始播放边下边播:")));
        QCOMPARE(manager.isPaused(), false);
        QCOMPARE(manager.currentIndex(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("下载完成:")), playbackTimeoutMs);
        QFile cached(cachePathAt(manager, 0));
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), audio);
        QVERIFY(partialFiles(m_service.environment()).isEmpty());

        manager.playSongbyindex(0);
        QCOMPARE(player->source(), QUrl::fromLocalFile(cachePathAt(manager, 0)));
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(m_service.audioRequests(QStringLiteral("h1")), 1);
        QCOMPARE(m_service.songUrlRequests(), 1);
    }

    // A whole song smaller than the start threshold (a short preview) plays once its download is complete.
    void shortSongPlaysOnceItsDownloadIsComplete()
    {
        const QByteArray audio = TestAudio::melodyWav(1500);
        QVERIFY(audio.size() < 512000);
        m_service.addSong(QStringLiteral("short"), audio);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("short"));
        LogCapture log;
        manager.playSongbyindex(0);
        QTRY_VERIFY(log.contains(QStringLiteral("下载完成:")));
        QTRY_VERIFY(isPlaying(manager));
        QVERIFY(!manager.isPaused());
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲short"));

        manager.playSongbyindex(0);
        QCOMPARE(playerOf(manager)->source(), QUrl::fromLocalFile(cachePathAt(manager, 0)));
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(m_service.audioRequests(QStringLiteral("short")), 1);
    }

    void songsOfTheSameTitleAndSingerShareTheCacheFile()
    {
        m_service.addSong(QStringLiteral("first"), TestAudio::melodyWav(1500));
        PlaylistManager manager;
        manager.addSong(QStringLiteral("同名"), QStringLiteral("first"), QStringLiteral("歌手"), {}, {}, {});
        manager.addSong(QStringLiteral("同名"), QStringLiteral("second"), QStringLiteral("歌手"), {}, {}, {});
        LogCapture log;
        manager.playSongbyindex(0);
        QTRY_VERIFY(log.contains(QStringLiteral("下载完成:")));
        manager.playSongbyindex(1);
        QCOMPARE(manager.currentIndex(), 1);
        QCOMPARE(playerOf(manager)->source(), QUrl::fromLocalFile(cachePathAt(manager, 0)));
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(m_service.songUrlRequests(), 1);
    }

    void endOfSongStartsTheNextAndWraps()
    {
        PlaylistManager manager;
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b") }, 800));
        QList<int> indexAtEnd;
        connect(playerOf(manager), &PlaybackEngine::ended, this, [&] { indexAtEnd << manager.currentIndex(); });

        manager.playSongbyindex(0);
        QTRY_COMPARE_WITH_TIMEOUT(manager.currentIndex(), 1, playbackTimeoutMs);
        QTRY_VERIFY(isPlaying(manager));
        QTRY_COMPARE_WITH_TIMEOUT(manager.currentIndex(), 0, playbackTimeoutMs);
        // The next song is chosen after the end, not at it: at each end the finished song was still current.
        QCOMPARE(indexAtEnd.mid(0, 2), (QList<int> { 0, 1 }));
        QTRY_VERIFY(isPlaying(manager));
    }

    void pauseResumeAndSeek()
    {
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        LogCapture log;
        QSignalSpy pausedChanged(&manager, &PlaylistManager::isPausedChanged);
        manager.playstop();
        QVERIFY(log.contains(QStringLiteral("没设置URL，无法播放!")));
        QCOMPARE(pausedChanged.count(), 0);

        QVERIFY(writeCachedSong(manager, 0, 4000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        QTRY_VERIFY(manager.playerDuration() > 0);
        manager.playstop();
        QCOMPARE(manager.isPaused(), true);
        QTRY_VERIFY(isLoadedAndPaused(playerOf(manager)));

        manager.setposistion(0.5f);
        QCOMPARE(manager.isPaused(), false);
        QTRY_VERIFY(isPlaying(manager));
        const qint64 duration = manager.playerDuration();
        QVERIFY2(playerOf(manager)->position() >= duration / 2 - 50, QByteArray::number(playerOf(manager)->position()));
        QTRY_VERIFY(manager.getpercent() >= 0.5f);
        QVERIFY(manager.getpercent() < 0.9f);

        manager.playstop();
        QVERIFY(manager.isPaused());
        manager.playstop();
        QVERIFY(!manager.isPaused());
        QTRY_VERIFY(isPlaying(manager));
    }

    void droppedSourceWhoseReadWaitsEndsAtOnce_data()
    {
        QTest::addColumn<bool>("playerEnds");
        QTest::newRow("another source replaces it") << false;
        QTest::newRow("the player ends") << true;
    }

    // mpv's reader waits at the end of what has arrived of a song whose bytes have stopped coming. Letting go of the
    // song, or ending the player, wakes that read: nothing waits on for bytes that never come, and no thread is left.
    void droppedSourceWhoseReadWaitsEndsAtOnce()
    {
        QFETCH(bool, playerEnds);
        // Threads of earlier cases that are still ending may go at any time; only those started here count.
        const QSet<QString> threadsBefore = threadsOfThisProcess();
        const QByteArray audio = TestAudio::melodyWav(20000);
        auto store = std::make_unique<QBuffer>();
        store->open(QIODevice::ReadWrite);
        auto stream = std::make_shared<AudioStream>(std::move(store));
        stream->setTotalSize(audio.size());
        QVERIFY(stream->writeAt(0, audio.left(600000))); // and no more ever comes
        auto engine = std::make_unique<PlaybackEngine>();
        engine->playStream(stream, QUrl(QStringLiteral("test:stalled")), true);
        QTRY_VERIFY_WITH_TIMEOUT(stream->waitingAt() >= 600000, playbackTimeoutMs);

        if (playerEnds)
            engine.reset();
        else
            engine->clear();
        QTRY_COMPARE(stream->waitingAt(), qint64(-1));
        QVERIFY(stream->isDropped());
        engine.reset();
        QTRY_VERIFY2_WITH_TIMEOUT(threadsStartedSince(threadsBefore).isEmpty(),
            qPrintable(QStringLiteral("still running: ") + threadsStartedSince(threadsBefore).join(QStringLiteral(", "))),
            playbackTimeoutMs);
    }

    void formatTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("negative") << qint64(-20) << QStringLiteral("00:00");
        QTest::newRow("under a second") << qint64(999) << QStringLiteral("00:00");
        QTest::newRow("minute and seconds") << qint64(65000) << QStringLiteral("01:05");
        QTest::newRow("hours are not shown") << qint64(3725000) << QStringLiteral("02:05");
        QTest::newRow("65 minutes") << qint64(65 * 60000) << QStringLiteral("05:00");
    }

    void formatTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlaylistManager::formatTime(ms), text);
    }

    void positionWithoutDurationChangesNothing()
    {
        PlaylistManager manager;
        QSignalSpy percent(&manager, &PlaylistManager::percentChanged);
        QSignalSpy lyric(&manager, &PlaylistManager::currlyricChanged);
        Q_EMIT playerOf(manager)->positionChanged(5000);
        QCOMPARE(percent.count(), 0);
        QCOMPARE(lyric.count(), 0);
        QCOMPARE(manager.getpercentstr(), QStringLiteral("00:00"));
        QCOMPARE(manager.getcurrlyric(), QStringLiteral("Korvel音乐！"));
    }

    void recoverableErrorRestartsAtThePosition_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::newRow("demuxing") << QStringLiteral("Demuxing failed");
        QTest::newRow("no pts") << QStringLiteral("Invalid frame: AV_NOPTS_VALUE");
    }

    void recoverableErrorRestartsAtThePosition()
    {
        QFETCH(QString, errorText);
        m_service.addStreamedSong(QStringLiteral("a"), TestAudio::melodyWav(6000));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        queueSong(manager, QStringLiteral("b"));
        PlaybackEngine *player = playerOf(manager);
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), playbackTimeoutMs);
        QTRY_VERIFY(player->position() > 1000);
        // The whole song has arrived by now: the retry plays its cached copy.
        QTRY_VERIFY(QFile::exists(cachePathAt(manager, 0)));
        const QUrl songUrl = QUrl::fromLocalFile(cachePathAt(manager, 0));

        LogCapture log;
        const qint64 position = player->position();
        // Two reports of the same broken source: the second finds that source replaced and changes nothing.
        const quint64 brokenSource = player->sourceId();
        player->handlePlayerError(brokenSource, PlaybackEngine::ResourceError, errorText);
        player->handlePlayerError(brokenSource, PlaybackEngine::ResourceError, errorText);
        QVERIFY(player->source().isEmpty());
        QVERIFY(manager.isPaused());

        QTRY_COMPARE(player->source(), songUrl);
        QTRY_VERIFY(isPlaying(manager));
        QVERIFY(!manager.isPaused());
        QTRY_VERIFY(player->position() >= position);
        QVERIFY2(player->position() < position + 2000, QByteArray::number(player->position()));
        QCOMPARE(manager.currentIndex(), 0);
        QCOMPARE(log.count(QStringLiteral("尝试第")), 1);

        // Four more retries are allowed in this run; the sixth error of the kind skips the song.
        for (int retry = 2; retry <= 5; ++retry) {
            raiseError(player, PlaybackEngine::ResourceError, errorText);
            QTRY_COMPARE(log.count(QStringLiteral("尝试第")), retry);
            QTRY_VERIFY(isPlaying(manager));
            QCOMPARE(player->source(), songUrl);
        }
        raiseError(player, PlaybackEngine::ResourceError, errorText);
        QTRY_VERIFY(log.contains(QStringLiteral("修复失败，跳过当前歌曲")));
        // The next song is started (the service has no URL for it), and no retry asked for the song's URL again.
        QTRY_VERIFY(log.contains(QStringLiteral("获取播放 URL 失败")));
        const QList<TestHttpRequest> asked = m_service.server().requests();
        QCOMPARE(std::count_if(asked.cbegin(), asked.cend(),
                     [](const TestHttpRequest &request) {
                         return request.path == QLatin1String("/api/song/url")
                             && request.queryValue(QStringLiteral("hash")) == QLatin1String("a");
                     }),
            1);
    }

    void recoverableErrorOfACachedCopyRetriesTheCopy()
    {
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        QVERIFY(writeCachedSong(manager, 0, 3000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        QVERIFY(manager.playlist().at(0).url.isEmpty());
        LogCapture log;
        raiseError(playerOf(manager), PlaybackEngine::ResourceError, QStringLiteral("Demuxing failed"));
        QTRY_VERIFY(log.contains(QStringLiteral("尝试第")));
        QTRY_COMPARE(playerOf(manager)->source(), QUrl::fromLocalFile(cachePathAt(manager, 0)));
        QTRY_VERIFY(isPlaying(manager));
    }

    void otherErrorsSkipAtOnce()
    {
        PlaylistManager manager;
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b") }, 3000));
        manager.playSongbyindex(0);
        QTRY_VERIFY(manager.getpercent() > 0);
        LogCapture log;
        raiseError(playerOf(manager), PlaybackEngine::FormatError, QStringLiteral("Unsupported format"));
        QTRY_VERIFY(log.contains(QStringLiteral("修复失败，跳过当前歌曲")));
        QCOMPARE(manager.currentIndex(), 1);
        QCOMPARE(log.count(QStringLiteral("尝试第")), 0);
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackEngine)
#include "tst_playbackengine.moc"
