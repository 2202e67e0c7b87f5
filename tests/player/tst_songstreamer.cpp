// A song fed to the player from its own download, against a real loopback server and the real player: only the
// stream asked for last starts, a song smaller than the start amount starts once whole, a download that fails before
// the start says why, one that breaks off while it plays is told apart from the song's end, and a copy whose length
// nothing confirmed is kept only when it was heard to its end.
#include "backgroundhttpserver.h"
#include "testaudio.h"
#include "testenvironment.h"

#include "player/audiocache.h"
#include "player/playbackengine.h"
#include "player/songstreamer.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestSongStreamer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_environment.clearCache();
        QVERIFY(AudioCache::ensureDirectory());
        m_engine = std::make_unique<PlaybackEngine>();
        m_cache = std::make_unique<AudioCache>(*m_engine, [] { return QString(); });
        m_streamer = std::make_unique<SongStreamer>(*m_engine, *m_cache);
        m_ready.clear();
        m_readyStream.reset();
        m_failures.clear();
    }

    void cleanup()
    {
        // The player lets go of its stream before the download that feeds it goes.
        m_engine.reset();
        m_streamer.reset();
        m_cache.reset();
    }

    // The user chose another song while the first still arrived slowly: the first keeps filling its cached copy,
    // but its sound never starts.
    void onlyTheSongAskedForLastStarts()
    {
        TestHttpResponse slow;
        slow.body = TestAudio::melodyWav(4000);
        slow.bytesPerSecond = 400000;
        m_server.setResponse(QStringLiteral("/first"), slow);
        // The second answers late, so the first reaches the start amount while the player has no song yet.
        TestHttpResponse fast;
        fast.body = TestAudio::melodyWav(4000);
        fast.delayMs = 2500;
        m_server.setResponse(QStringLiteral("/second"), fast);
        QSignalSpy cached(m_streamer.get(), &SongStreamer::audioCached);

        QVERIFY(start(QStringLiteral("/first"), cachePath(QStringLiteral("first"))));
        QVERIFY(start(QStringLiteral("/second"), cachePath(QStringLiteral("second"))));
        QTRY_COMPARE(m_ready, QStringList { QStringLiteral("/second") });
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 10000);

        QTRY_VERIFY_WITH_TIMEOUT(cached.count() == 2, 15000);
        QCOMPARE(fileContent(cachePath(QStringLiteral("first"))), slow.body);
        QCOMPARE(fileContent(cachePath(QStringLiteral("second"))), fast.body);
        QCOMPARE(m_ready, QStringList { QStringLiteral("/second") });
        QCOMPARE(m_engine->source(), url(QStringLiteral("/second")));
    }

    // A short song never reaches the start amount: it starts once all of it is there.
    void aSongSmallerThanTheStartAmountStartsWhenWhole()
    {
        TestHttpResponse small;
        small.body = TestAudio::melodyWav(1000);
        QVERIFY(small.body.size() < SongStreamer::playableBytes);
        m_server.setResponse(QStringLiteral("/short"), small);
        QVERIFY(start(QStringLiteral("/short"), cachePath(QStringLiteral("short"))));
        QTRY_COMPARE(m_ready, QStringList { QStringLiteral("/short") });
        QCOMPARE(m_readyStream->arrivedBytes(), qint64(small.body.size()));
        QVERIFY(m_failures.isEmpty());
    }

    void aDownloadThatFailsBeforeTheStartSaysWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("404 page") << 404 << qint64(-1) << QStringLiteral("404");
        QTest::newRow("cut off before the start amount") << 200 << qint64(100000) << QString();
    }

    void aDownloadThatFailsBeforeTheStartSaysWhy()
    {
        QFETCH(int, status);
        QFETCH(qint64, cutAfter);
        QFETCH(QString, reasonHolds);
        TestHttpResponse answer;
        answer.status = status;
        answer.body = TestAudio::melodyWav(4000);
        answer.cutAfterBytes = cutAfter;
        if (status != 200)
            answer.contentType = "text/html";
        m_server.setResponse(QStringLiteral("/broken"), answer);
        QVERIFY(start(QStringLiteral("/broken"), cachePath(QStringLiteral("broken"))));
        QTRY_COMPARE(m_failures.size(), 1);
        QVERIFY(!m_failures.first().isEmpty());
        QVERIFY2(m_failures.first().contains(reasonHolds), qPrintable(m_failures.first()));
        QVERIFY(m_ready.isEmpty());
        QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
    }

    // Heard up to where it broke off, the end of such a stream is the download's failure, not the song's end.
    void aDownloadThatBreaksOffWhilePlayingIsABreakOff()
    {
        TestHttpResponse cut;
        cut.body = TestAudio::melodyWav(6000);
        cut.cutAfterBytes = SongStreamer::playableBytes + 100000;
        m_server.setResponse(QStringLiteral("/cut"), cut);
        QVERIFY(start(QStringLiteral("/cut"), cachePath(QStringLiteral("cut"))));
        QTRY_COMPARE(m_ready.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_streamer->breakOff().isEmpty(), 10000);
        QCOMPARE(m_ready.size(), 1);
        QVERIFY(m_failures.isEmpty());
        QVERIFY(!QFile::exists(cachePath(QStringLiteral("cut"))));
    }

    void aCopyOfUnconfirmedLengthIsKeptOnlyWhenHeardToItsEnd_data()
    {
        QTest::addColumn<qint64>("knownMs");
        QTest::addColumn<qint64>("heardMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("heard to its end") << qint64(2000) << qint64(1990) << true;
        QTest::newRow("heard clearly shorter than its length") << qint64(4000) << qint64(2000) << false;
        QTest::newRow("no length known") << qint64(0) << qint64(500) << true;
    }

    void aCopyOfUnconfirmedLengthIsKeptOnlyWhenHeardToItsEnd()
    {
        QFETCH(qint64, knownMs);
        QFETCH(qint64, heardMs);
        QFETCH(bool, kept);
        TestHttpResponse undeclared;
        undeclared.body = TestAudio::melodyWav(2000);
        undeclared.sendContentLength = false;
        m_server.setResponse(QStringLiteral("/undeclared"), undeclared);
        QSignalSpy cached(m_streamer.get(), &SongStreamer::audioCached);
        const QString path = cachePath(QStringLiteral("undeclared"));
        QVERIFY(start(QStringLiteral("/undeclared"), path));
        // Shorter than the start amount, the song starts once its download has ended.
        QTRY_COMPARE(m_ready.size(), 1);
        QVERIFY(m_readyDownload); // kept until the song's end decides
        QCOMPARE(m_readyDownload->result(), AudioCacheDownload::Result::Unconfirmed);

        m_streamer->keepOrDropUnconfirmed(knownMs, heardMs);
        QCOMPARE(QFile::exists(path), kept);
        if (kept) {
            QCOMPARE(fileContent(path), undeclared.body);
            QCOMPARE(cached.count(), 1);
            QCOMPARE(cached.first().first().toString(), path);
        } else {
            QVERIFY(filesIn(m_environment.cacheDir()).isEmpty());
            QCOMPARE(cached.count(), 0);
        }
    }

    // Another song chosen before the first one's end: a copy of unconfirmed length is then dropped, not kept.
    void leavingASongDropsItsUnconfirmedCopy()
    {
        TestHttpResponse undeclared;
        undeclared.body = TestAudio::melodyWav(2000);
        undeclared.sendContentLength = false;
        m_server.setResponse(QStringLiteral("/undeclared"), undeclared);
        const QString path = cachePath(QStringLiteral("undeclared"));
        QVERIFY(start(QStringLiteral("/undeclared"), path));
        QTRY_COMPARE(m_ready.size(), 1);
        QVERIFY(m_readyDownload); // kept until the song's end decides
        QCOMPARE(m_readyDownload->result(), AudioCacheDownload::Result::Unconfirmed);
        m_streamer->leave();
        m_streamer->keepOrDropUnconfirmed(0, 2000);
        QTRY_VERIFY(filesIn(m_environment.cacheDir()).isEmpty());
    }

private:
    QUrl url(const QString &path) const { return QUrl(m_server.url(path)); }
    QString cachePath(const QString &name) const { return m_environment.cacheDir() + QLatin1Char('/') + name; }

    bool start(const QString &path, const QString &cacheFile)
    {
        return m_streamer->start(
            url(path), cacheFile, path,
            // As the player's owner does: the stream is handed over at once.
            [this, path](AudioCacheDownload *download) {
                m_ready << path;
                m_readyDownload = download;
                m_readyStream = download->stream();
                m_engine->playStream(download->stream(), url(path), true);
            },
            [this](const QString &reason) { m_failures << reason; });
    }

    TestEnvironment m_environment;
    BackgroundHttpServer m_server;
    std::unique_ptr<PlaybackEngine> m_engine;
    std::unique_ptr<AudioCache> m_cache;
    std::unique_ptr<SongStreamer> m_streamer;
    QStringList m_ready;
    QPointer<AudioCacheDownload> m_readyDownload;
    std::shared_ptr<AudioStream> m_readyStream;
    QStringList m_failures;
};

QTEST_MAIN(TestSongStreamer)
#include "tst_songstreamer.moc"
