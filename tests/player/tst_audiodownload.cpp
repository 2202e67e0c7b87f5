// One song's download into the stream and the cache, against a real loopback server on its own thread: what only a
// good answer may feed, the caps, the event loop while a fast answer arrives, ranges for reads far ahead, and
// answers whose length nothing confirms.
#include "backgroundhttpserver.h"
#include "eventloopwatch.h"
#include "player/audiocachedownload.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

#include "playbacktesting.h"

class TestAudioDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_environment.clearCache();
        m_server.withServer([](TestHttpServer &server) {
            server.clearRoutes();
            server.clearRequests();
        });
    }

    void onlyAGoodAnswerFeedsTheStream_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("404 page") << 404 << 200;
        QTest::newRow("error status with a song-sized body") << 500 << 600000;
        QTest::newRow("redirect without a target") << 302 << 1000;
    }

    void onlyAGoodAnswerFeedsTheStream()
    {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        TestHttpResponse answer;
        answer.status = status;
        answer.body = PlaybackTesting::garbage(bodyBytes);
        answer.contentType = "text/html";
        m_server.setResponse(QStringLiteral("/song"), answer);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Failed);
        QVERIFY2(download.failure().contains(QString::number(status)), qPrintable(download.failure()));
        QCOMPARE(download.stream()->arrivedBytes(), qint64(0));
        QVERIFY(download.stream()->hasEnded());
        QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
    }

    // An answer without a declared length that never ends stops at the cap and leaves nothing in the cache.
    void endlessAnswerStopsAtItsCap()
    {
        TestHttpResponse endless;
        endless.body = PlaybackTesting::garbage(16 * 1024 * 1024);
        endless.sendContentLength = false;
        m_server.setResponse(QStringLiteral("/song"), endless);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        constexpr qint64 cap = 2 * 1024 * 1024;
        download.setSizeCap(cap);
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Failed);
        QVERIFY(download.stream()->arrivedBytes() <= cap);
        QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
    }

    void declaredLengthOverTheCapIsRefused()
    {
        TestHttpResponse huge;
        huge.body = PlaybackTesting::garbage(3 * 1024 * 1024);
        m_server.setResponse(QStringLiteral("/song"), huge);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        download.setSizeCap(1024 * 1024);
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Failed);
        QCOMPARE(download.stream()->arrivedBytes(), qint64(0));
    }

    // The bytes are written off the GUI thread: a fast, large answer leaves its event loop turning.
    void fastLargeAnswerKeepsTheEventLoopTurning()
    {
        TestHttpResponse large;
        large.body = PlaybackTesting::garbage(48 * 1024 * 1024);
        m_server.setResponse(QStringLiteral("/song"), large);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        const EventLoopWatch loop(10);
        QVERIFY(download.start());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Complete);
        // Written on this thread, the 48 MiB would hold the loop for the whole download.
        QVERIFY2(loop.longestGapMs() < 1000, QByteArray::number(loop.longestGapMs()));
        QCOMPARE(QFileInfo(cachePath()).size(), qint64(large.body.size()));
    }

    void answerOfUnconfirmedLengthWaitsForTheCaller_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("dropped") << false;
    }

    void answerOfUnconfirmedLengthWaitsForTheCaller()
    {
        QFETCH(bool, keep);
        TestHttpResponse undeclared;
        undeclared.body = PlaybackTesting::garbage(300000);
        undeclared.sendContentLength = false;
        m_server.setResponse(QStringLiteral("/song"), undeclared);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Unconfirmed);
        QVERIFY(!QFile::exists(cachePath()));
        if (keep) {
            download.keepUnconfirmed();
            QCOMPARE(fileContent(cachePath()), undeclared.body);
        } else {
            download.discardUnconfirmed();
            QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
        }
    }

    // A chunked answer confirms its length with its last chunk: whole, it is the cached copy; cut before the last
    // chunk (at a chunk's end or inside one), it is a failure and leaves nothing behind.
    void chunkedAnswerIsKeptOnlyWithItsLastChunk_data()
    {
        QTest::addColumn<qint64>("cutAfter");
        QTest::newRow("whole") << qint64(-1);
        QTest::newRow("cut at a chunk's end") << qint64(1024 * 1024);
        QTest::newRow("cut inside a chunk") << qint64(1000000);
    }

    void chunkedAnswerIsKeptOnlyWithItsLastChunk()
    {
        QFETCH(qint64, cutAfter);
        TestHttpResponse chunked;
        chunked.body = PlaybackTesting::garbage(3 * 1024 * 1024);
        chunked.chunked = true;
        chunked.cutAfterBytes = cutAfter;
        chunked.bytesPerSecond = 4 * 1024 * 1024;
        m_server.setResponse(QStringLiteral("/song"), chunked);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        QTRY_COMPARE(finished.count(), 1);
        if (cutAfter < 0) {
            QCOMPARE(download.result(), AudioCacheDownload::Result::Complete);
            QCOMPARE(fileContent(cachePath()), chunked.body);
        } else {
            QCOMPARE(download.result(), AudioCacheDownload::Result::Failed);
            QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
        }
    }

    // A read far ahead of the download (a seek) gets its bytes from a request of its own; the holes are filled
    // afterwards, and the cache file is the whole song byte for byte.
    void readFarAheadIsFetchedWithARange_data()
    {
        QTest::addColumn<AudioCacheDownload::SeekStrategy>("strategy");
        QTest::newRow("ranged request") << AudioCacheDownload::SeekStrategy::RangedRequest;
        QTest::newRow("wait for the download") << AudioCacheDownload::SeekStrategy::WaitForDownload;
    }

    void readFarAheadIsFetchedWithARange()
    {
        QFETCH(AudioCacheDownload::SeekStrategy, strategy);
        TestHttpResponse song;
        song.body = PlaybackTesting::garbage(3 * 1024 * 1024);
        song.bytesPerSecond = 1000000;
        song.acceptRanges = true;
        m_server.setResponse(QStringLiteral("/song"), song);
        AudioCacheDownload download(cachePath(), QUrl(m_server.url(QStringLiteral("/song"))));
        download.setSeekStrategy(strategy);
        QSignalSpy finished(&download, &AudioCacheDownload::finished);
        QVERIFY(download.start());
        const std::shared_ptr<AudioStream> stream = download.stream();
        QTRY_VERIFY(stream->arrivedBytes() > 100000);

        const qint64 farAhead = 2800000;
        stream->want(farAhead);
        // How far the download from the start had come when the bytes far ahead arrived; the server sends it at
        // 1 MB/s, so it needs about 2.7 s to get there itself.
        qint64 fromTheStart = 0;
        QTRY_VERIFY_WITH_TIMEOUT(stream->runFrom(farAhead) > 0 && (fromTheStart = stream->runFrom(0)) >= 0, 10000);
        const bool ranged = strategy == AudioCacheDownload::SeekStrategy::RangedRequest;
        if (ranged)
            QVERIFY2(fromTheStart < farAhead, QByteArray::number(fromTheStart));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(download.result(), AudioCacheDownload::Result::Complete);
        QCOMPARE(fileContent(cachePath()), song.body);
        int rangeRequests = 0;
        m_server.withServer([&](TestHttpServer &server) {
            for (const TestHttpRequest &request : server.requests())
                rangeRequests += request.header("Range").isEmpty() ? 0 : 1;
        });
        QVERIFY2(ranged ? rangeRequests >= 2 : rangeRequests == 0, QByteArray::number(rangeRequests));
    }

    // A seek asks for its bytes before the decoder reads, at a guess from the time; the decoder's own read decides. A
    // read just past the guess waits for the guessed answer; one further on gets a range of its own from where it is
    // instead of waiting for the bytes in between (64 kB are a second at 64 kB/s).
    void guessedRangeGivesWayToWhereTheReadWaits_data()
    {
        QTest::addColumn<qint64>("pastTheGuess");
        QTest::addColumn<bool>("ownRange");
        QTest::newRow("just past the guess") << qint64(2000) << false;
        QTest::newRow("64 kB past the guess") << qint64(64 * 1024) << true;
    }

    void guessedRangeGivesWayToWhereTheReadWaits()
    {
        QFETCH(qint64, pastTheGuess);
        QFETCH(bool, ownRange);
        TestHttpResponse song = TestHttpResponse::slowAudio(65536);
        song.body = PlaybackTesting::garbage(3 * 1024 * 1024);
        m_server.setResponse(QStringLiteral("/song"), song);
        AudioCacheDownload download(QString(), QUrl(m_server.url(QStringLiteral("/song"))));
        QVERIFY(download.start());
        const std::shared_ptr<AudioStream> stream = download.stream();
        QTRY_VERIFY(stream->arrivedBytes() > 0);

        const qint64 guess = 2000000;
        stream->want(guess);
        QTRY_VERIFY(rangeStarts().contains(guess));
        const qint64 readAt = guess + pastTheGuess;
        QByteArray read(1000, '\0');
        qint64 result = -2;
        std::unique_ptr<QThread> reader(
            QThread::create([&] { result = stream->readAt(readAt, read.data(), read.size()); }));
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 10000);
        QVERIFY2(result > 0, QByteArray::number(result));
        QCOMPARE(read.left(result), song.body.mid(readAt, result));
        QCOMPARE(rangeStarts().contains(readAt), ownRange);
    }

private:
    // Where each ranged request to the song began.
    QList<qint64> rangeStarts()
    {
        QList<qint64> starts;
        m_server.withServer([&](TestHttpServer &server) {
            for (const TestHttpRequest &request : server.requests()) {
                const QByteArray range = request.header("Range");
                if (range.startsWith("bytes="))
                    starts << range.mid(6, range.indexOf('-') - 6).toLongLong();
            }
        });
        return starts;
    }

    QString cachePath() const { return m_environment.cacheDir() + QStringLiteral("/歌曲-歌手.mp3"); }

    BackgroundHttpServer m_server;
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestAudioDownload)
#include "tst_audiodownload.moc"
