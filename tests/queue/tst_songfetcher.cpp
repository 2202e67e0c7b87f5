// The song fetcher alone against a loopback music service: where a song-URL or lyric answer goes once the queue or
// the song being played has changed while it was on its way.
#include "arrival.h"
#include "logcapture.h"
#include "queue/playqueue.h"
#include "platform/cachedirectory.h"
#include "platform/cachefilenames.h"
#include "queue/songfetcher.h"
#include "testmusicservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(SongFetcher::Requester)

namespace {

const QString krcLyric = QStringLiteral("[0,1000]<0,1000,0>词");

SongInfo song(const QString &hash)
{
    SongInfo info;
    info.songhash = hash;
    info.title = QStringLiteral("歌曲") + hash;
    return info;
}

// A queue of songs "a" and "b".
void queueAB(PlayQueue &queue)
{
    queue.append(song(QStringLiteral("a")));
    queue.append(song(QStringLiteral("b")));
}

} // namespace

class TestSongFetcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void songUrlAnswerAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<SongFetcher::Requester>("requester");
        QTest::addColumn<int>("usedAt"); // -1: not used
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing changed") << "" << SongFetcher::Requester::Play << 1 << true;
        QTest::newRow("another song started") << "other song" << SongFetcher::Requester::Play << -1 << true;
        QTest::newRow("an earlier entry removed") << "earlier removed" << SongFetcher::Requester::Play << 0 << true;
        QTest::newRow("the song removed") << "song removed" << SongFetcher::Requester::Play << -1 << false;
        QTest::newRow("restore shows it only") << "" << SongFetcher::Requester::Restore << 1 << false;
    }

    void songUrlAnswerAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(SongFetcher::Requester, requester);
        QFETCH(int, usedAt);
        QFETCH(bool, kept);
        m_service.addSong(QStringLiteral("b"), QByteArray("audio"));
        const QString url = m_service.audioUrl(QStringLiteral("b"));
        PlayQueue queue;
        queueAB(queue);
        SongFetcher fetcher;
        int used = -2;
        QString usedUrl;
        fetcher.lookUpSongUrl(
            &queue, QStringLiteral("b"), requester, fetcher.beginSong(), [&](int index, const QString &found) {
                used = index;
                usedUrl = found;
            });
        if (change == QLatin1String("other song"))
            fetcher.beginSong();
        else if (change == QLatin1String("earlier removed"))
            queue.removeRow(0);
        else if (change == QLatin1String("song removed"))
            queue.removeRow(1);

        QTRY_COMPARE(m_service.songUrlRequests(), 1);
        // The answer has reached the fetcher, or the fetcher has dropped its request.
        QTRY_COMPARE(m_service.server().closedConnectionCount(QStringLiteral("/api/song/url")), 1);
        Arrival::takeIn();
        QCOMPARE(used, usedAt < 0 ? -2 : usedAt);
        if (usedAt >= 0)
            QCOMPARE(usedUrl, url);
        for (const SongInfo &entry : queue.songs())
            QCOMPARE(entry.url, kept && entry.songhash == QLatin1String("b") ? url : QString());
    }

    // A lyric asked for under an earlier ticket is kept for its song but never reported as the current lyric.
    void lateLyricIsKeptButNotReported()
    {
        m_service.addLyric(QStringLiteral("a"), krcLyric, 200);
        PlayQueue queue;
        queueAB(queue);
        SongFetcher fetcher;
        QSignalSpy reported(&fetcher, &SongFetcher::currentLyricChanged);
        LogCapture log;
        fetcher.lookUpLyric(&queue, 0, SongFetcher::Requester::Play, fetcher.beginSong());
        QCOMPARE(reported.count(), 1); // empty at once: the service has to be asked
        QCOMPARE(reported.at(0).at(0).toString(), QString());
        fetcher.beginSong();

        QTRY_VERIFY(log.contains(QStringLiteral("歌词已缓存:")));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(queue.at(0).lyric, krcLyric);
        QCOMPARE(SongFetcher::loadLyricFromCache(QStringLiteral("a")), krcLyric);
    }

    // One lyric file past the limit: the one used least recently goes, a lyric read lately counts as used, and the
    // lyric configuration (which shares the files' prefix) is not a lyric.
    void lyricCacheKeepsTheLyricsUsedLast_data()
    {
        QTest::addColumn<QString>("readBeforeTheLastSave");
        QTest::addColumn<QString>("removed");
        QTest::newRow("the oldest goes") << QString() << QStringLiteral("h0");
        QTest::newRow("the oldest was read lately") << QStringLiteral("h0") << QStringLiteral("h1");
    }

    void lyricCacheKeepsTheLyricsUsedLast()
    {
        QFETCH(QString, readBeforeTheLastSave);
        QFETCH(QString, removed);
        QDir cache(Platform::cacheDirectory());
        cache.mkpath(QStringLiteral("."));
        for (const QString &name : cache.entryList({ QStringLiteral("lyrics_*.json") }, QDir::Files))
            QVERIFY(cache.remove(name));
        const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-30);
        const auto age = [&](const QString &name, int seconds) {
            QFile file(cache.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(longAgo.addSecs(seconds), QFileDevice::FileModificationTime));
        };
        QFile config(cache.filePath(QString::fromLatin1(CacheFiles::lyricsConfig)));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{}");
        config.close();
        age(config.fileName().section(QLatin1Char('/'), -1), -1);
        // The full cache as earlier runs left it: the first file saved, then the others as saves leave them.
        SongFetcher::saveLyricToCache(QStringLiteral("h0"), krcLyric);
        QFile first(cache.filePath(CacheFiles::lyricName(QStringLiteral("h0"))));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray content = first.readAll();
        first.close();
        for (int i = 0; i < SongFetcher::lyricCacheLimit; ++i) {
            const QString name = CacheFiles::lyricName(QStringLiteral("h%1").arg(i));
            QFile file(cache.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(content).replace("\"h0\"", "\"h" + QByteArray::number(i) + "\""));
            file.close();
            age(name, i);
        }
        if (!readBeforeTheLastSave.isEmpty())
            QCOMPARE(SongFetcher::loadLyricFromCache(readBeforeTheLastSave), krcLyric);

        SongFetcher::saveLyricToCache(QStringLiteral("new"), krcLyric);
        QCOMPARE(cache.entryList({ QStringLiteral("lyrics_*.json") }, QDir::Files).size(),
            SongFetcher::lyricCacheLimit + 1);
        QVERIFY(!QFile::exists(cache.filePath(CacheFiles::lyricName(removed))));
        QCOMPARE(SongFetcher::loadLyricFromCache(removed), QString());
        QCOMPARE(SongFetcher::loadLyricFromCache(QStringLiteral("new")), krcLyric);
        QCOMPARE(SongFetcher::loadLyricFromCache(QStringLiteral("h2")), krcLyric);
        if (!readBeforeTheLastSave.isEmpty())
            QCOMPARE(SongFetcher::loadLyricFromCache(readBeforeTheLastSave), krcLyric);
        QVERIFY(config.exists());
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestSongFetcher)
#include "tst_songfetcher.moc"
