// Faults of play-while-download that a slow, broken or overtaken download causes, each shown with real playback
// against a loopback music service.
#include "filesizelimit.h"
#include "interfacetranslation.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace PlaybackTesting;

namespace {

constexpr int wholeSongTimeoutMs = 40000;

bool isPlayingSource(PlaylistManager &manager)
{
    return manager.engine()->hasSource() && !manager.isPaused();
}

} // namespace

class TestPlaybackFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void slowDownloadPlaysTheWholeSongInOrder_data()
    {
        QTest::addColumn<bool>("pauseWhileBuffering");
        QTest::newRow("listener waits") << false;
        QTest::newRow("listener pauses while it buffers") << true;
    }

    // The download is slower than the song: the player reaches the end of what has arrived well before the end.
    void slowDownloadPlaysTheWholeSongInOrder()
    {
        QFETCH(bool, pauseWhileBuffering);
        const int songMs = 3000;
        TestHttpResponse slow;
        slow.bytesPerSecond = 300000; // the song needs 768000 bytes a second
        m_service.addSong(QStringLiteral("slow"), TestAudio::melodyWav(songMs, 192000), slow);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("slow"));
        queueSong(manager, QStringLiteral("next"));
        LogCapture log;
        QList<qint64> positions;
        connect(playerOf(manager), &PlaybackEngine::positionChanged, this, [&](qint64 position) {
            // At the end of the data the backend reports its estimated duration once: not a place in the song.
            const bool clampedReport
                = position == playerOf(manager)->duration() && !positions.isEmpty() && position < positions.constLast();
            if (manager.currentIndex() == 0 && position > 0 && !clampedReport)
                positions << position;
        });

        manager.playSongbyindex(0);
        if (pauseWhileBuffering) {
            QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("缓冲中，等待更多数据:")), wholeSongTimeoutMs);
            manager.setPaused(true);
            QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("下载完成:")), wholeSongTimeoutMs);
            QTest::qWait(300);
            QVERIFY(!isPlaying(manager)); // the pause holds although the data is there now
            QVERIFY(manager.isPaused());
            QCOMPARE(manager.currentIndex(), 0);
            manager.playstop();
            QVERIFY(!manager.isPaused());
        }
        // The next song starts, or fails to for want of a URL (the service has none for it).
        QTRY_VERIFY_WITH_TIMEOUT(
            manager.currentIndex() == 1 || log.contains(QStringLiteral("获取播放 URL 失败")), wholeSongTimeoutMs);

        QVERIFY(!positions.isEmpty());
        QVERIFY2(positions.constLast() >= songMs - 700, QByteArray::number(positions.constLast()));
        for (int i = 1; i < positions.size(); ++i) {
            const qint64 step = positions.at(i) - positions.at(i - 1);
            // In order: no jump ahead past unheard audio and no return to an earlier part.
            QVERIFY2(step < 1000 && step > -600,
                QByteArray::number(positions.at(i - 1)) + " -> " + QByteArray::number(positions.at(i)));
        }
        QVERIFY2(log.contains(QStringLiteral("缓冲中，等待更多数据:")), "the download never fell behind");
        QVERIFY(log.contains(QStringLiteral("下载完成:")));
    }

    void brokenDownloadLeavesNoCacheFile_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("cut off by the server") << false;
        QTest::newRow("disk full") << true;
    }

    void brokenDownloadLeavesNoCacheFile()
    {
        QFETCH(bool, diskFull);
        const QByteArray audio = TestAudio::melodyWav(4000);
        TestHttpResponse cut;
        if (!diskFull)
            cut.cutAfterBytes = 600000; // the Content-Length announces the whole song
        m_service.addSong(QStringLiteral("cut"), audio, cut);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("cut"));
        LogCapture log;

        {
            std::unique_ptr<FileSizeLimit> fullDisk(diskFull ? new FileSizeLimit(600000) : nullptr);
            manager.playSongbyindex(0);
            QTRY_VERIFY(log.contains(QStringLiteral("下载失败:")));
        }
        QVERIFY(!log.contains(QStringLiteral("下载完成:")));
        QVERIFY(!QFile::exists(cachePathAt(manager, 0)));
        QVERIFY(QDir(m_service.environment().cacheDir()).entryList({ QStringLiteral("*.part") }).isEmpty());

        manager.playSongbyindex(0);
        QTRY_COMPARE(m_service.audioRequests(QStringLiteral("cut")), 2);
    }

    void cutDownloadIsContinuedOrEndsAsAFailure_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("heardWhole");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice"); // how the failure's notice begins
        const QString chinese = QStringLiteral("《歌曲cut》无法播放完：音频下载失败（");
        QTest::newRow("declared length, the server serves ranges") << true << false << true << "zh" << QString();
        QTest::newRow("declared length, no ranges") << false << false << false << "zh" << chinese;
        QTest::newRow("chunked, cut before the last chunk") << false << true << false << "zh" << chinese;
        QTest::newRow("no ranges, English interface")
            << false << false << false << "en"
            << "“歌曲cut” cannot play to the end: the audio download failed (";
    }

    // An answer that breaks off part-way through a song that already plays. Where the server serves ranges, the rest
    // is fetched and the whole song is heard and kept; otherwise what arrived is heard, and then the song ends as a
    // failure the user is told of and the next song plays. Never "playing" for good where the bytes stopped.
    void cutDownloadIsContinuedOrEndsAsAFailure()
    {
        QFETCH(bool, ranges);
        QFETCH(bool, chunked);
        QFETCH(bool, heardWhole);
        QFETCH(QString, language);
        QFETCH(QString, notice);
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        const int songMs = 10000;
        const QByteArray audio = TestAudio::melodyWav(songMs);
        TestHttpResponse cut;
        cut.cutAfterBytes = audio.size() * 2 / 5; // past the start threshold: the song plays before the cut
        cut.acceptRanges = ranges;
        cut.chunked = chunked;
        m_service.addSong(QStringLiteral("cut"), audio, cut);
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("cut"));
        queueSong(manager, QStringLiteral("after"));
        QVERIFY(writeCachedSong(manager, 1, 3000));
        QSignalSpy notices(&manager, &PlaylistManager::playbackNotice);
        qint64 furthestHeard = 0;
        connect(playerOf(manager), &PlaybackEngine::positionChanged, this, [&](qint64 position) {
            if (manager.currentIndex() == 0 && isPlaying(manager))
                furthestHeard = qMax(furthestHeard, position);
        });

        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(manager.currentIndex() == 1 && isPlaying(manager), wholeSongTimeoutMs);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲after"));
        if (heardWhole) {
            QVERIFY2(furthestHeard >= songMs - 700, QByteArray::number(furthestHeard));
            QCOMPARE(notices.count(), 0);
            QFile cached(cachePathAt(manager, 0));
            QVERIFY(cached.open(QIODevice::ReadOnly));
            QCOMPARE(cached.readAll(), audio);
            QVERIFY(m_service.audioRequests(QStringLiteral("cut")) >= 2);
        } else {
            const qint64 arrivedMs = songMs * 2 / 5;
            QVERIFY2(
                furthestHeard >= arrivedMs - 1000 && furthestHeard < songMs - 2000, QByteArray::number(furthestHeard));
            QCOMPARE(notices.count(), 1);
            QVERIFY2(notices.at(0).at(0).toString().startsWith(notice), qPrintable(notices.at(0).at(0).toString()));
            QVERIFY(!QFile::exists(cachePathAt(manager, 0)));
        }
    }

    void songStartedLastIsTheOneHeard()
    {
        // The first song's URL answers late and its audio reaches the start threshold first.
        TestHttpResponse fastAudio;
        fastAudio.bytesPerSecond = 1000000;
        m_service.addSong(QStringLiteral("first"), TestAudio::melodyWav(4000), fastAudio);
        TestHttpResponse lateUrl = TestHttpResponse::json(
            QStringLiteral(R"({"url":["%1"]})").arg(m_service.audioUrl(QStringLiteral("first"))).toUtf8());
        lateUrl.delayMs = 300;
        m_service.setSongUrlAnswer(QStringLiteral("first"), lateUrl);
        TestHttpResponse slowAudio;
        slowAudio.bytesPerSecond = 200000;
        m_service.addSong(QStringLiteral("second"), TestAudio::melodyWav(4000), slowAudio);
        TestHttpResponse fastAudioAgain;
        fastAudioAgain.bytesPerSecond = 1000000;
        m_service.addSong(QStringLiteral("third"), TestAudio::melodyWav(4000), fastAudioAgain);

        PlaylistManager manager;
        queueSong(manager, QStringLiteral("first"));
        queueSong(manager, QStringLiteral("third"));
        queueSong(manager, QStringLiteral("second"));
        int streamsPlayed = 0;
        connect(&manager, &PlaylistManager::isPausedChanged, this, [&] { streamsPlayed += isPlayingSource(manager); });

        manager.playSongbyindex(0); // URL still on its way when the user moves on
        manager.playSongbyindex(1);
        QTRY_COMPARE(m_service.audioRequests(QStringLiteral("third")), 1);
        manager.playSongbyindex(2); // "third" downloads faster, but "second" was chosen last
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), 15000);
        QCOMPARE(manager.currentIndex(), 2);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲second"));
        QCOMPARE(streamsPlayed, 1);
        QCOMPARE(playerOf(manager)->source(), QUrl(m_service.audioUrl(QStringLiteral("second"))));
        // The late URL is kept for later, but its song was not started; the overtaken download still filled the
        // cache.
        QCOMPARE(manager.playlist().at(0).url, m_service.audioUrl(QStringLiteral("first")));
        QCOMPARE(m_service.audioRequests(QStringLiteral("first")), 0);
        QVERIFY(QFile::exists(cachePathAt(manager, 1)));
    }

    void lateSongUrlFindsItsSongWhereItStands_data()
    {
        QTest::addColumn<int>("removed");
        QTest::newRow("the song itself removed") << 1;
        QTest::newRow("an earlier song removed") << 0;
    }

    // The queue changes while the song URL is on its way: the answer belongs to its song wherever that stands now,
    // and never to the entry that took its place.
    void lateSongUrlFindsItsSongWhereItStands()
    {
        QFETCH(int, removed);
        TestHttpResponse lateUrl = TestHttpResponse::json(
            QStringLiteral(R"({"url":["%1"]})").arg(m_service.audioUrl(QStringLiteral("late"))).toUtf8());
        lateUrl.delayMs = 300;
        m_service.addSong(QStringLiteral("late"), TestAudio::melodyWav(4000));
        m_service.setSongUrlAnswer(QStringLiteral("late"), lateUrl);
        m_service.addLyric(QStringLiteral("late"), QStringLiteral("[0,1000]<0,1000,0>词"));
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("other"));
        queueSong(manager, QStringLiteral("late"));
        queueSong(manager, QStringLiteral("last"));

        manager.playSongbyindex(1);
        manager.removeSong(removed);
        QTRY_COMPARE(m_service.songUrlRequests(), 1);
        QTest::qWait(500);
        for (const SongInfo &song : manager.playlist()) {
            if (song.songhash != QLatin1String("late")) {
                QCOMPARE(song.url, QString());
                QCOMPARE(song.lyric, QString());
            }
        }
        if (removed == 1) {
            QCOMPARE(manager.currentIndex(), -1);
            QVERIFY(playerOf(manager)->source().isEmpty());
            QCOMPARE(m_service.audioRequests(QStringLiteral("late")), 0);
            QCOMPARE(m_service.lyricSearchRequests(), 0); // a song that does not start gets no lyric
        } else {
            QCOMPARE(manager.currentIndex(), 0);
            QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲late"));
            QCOMPARE(manager.playlist().at(0).url, m_service.audioUrl(QStringLiteral("late")));
            QTRY_VERIFY(isPlaying(manager));
            QTRY_COMPARE(manager.LyricLine_get().size(), 1);
        }
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackFaults)
#include "tst_playbackfaults.moc"
