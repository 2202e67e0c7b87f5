// The play queue across a restart: what the queue cache holds, how every form of it is read, the last song coming
// back paused at its place, and saves that a full disk interrupts.
#include "filesizelimit.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 4000;

QJsonObject songObject(const QString &hash, const QString &url = QString())
{
    return { { QStringLiteral("title"), QStringLiteral("歌曲") + hash }, { QStringLiteral("songhash"), hash },
        { QStringLiteral("url"), url }, { QStringLiteral("singername"), QStringLiteral("歌手") },
        { QStringLiteral("union_cover"), QString() }, { QStringLiteral("album_name"), QStringLiteral("专辑") },
        { QStringLiteral("duration"), QStringLiteral("00:04") } };
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray queueFile(const QJsonArray &songs, const QJsonValue &index, const QJsonValue &percent)
{
    return compact({ { QStringLiteral("playlist"), songs }, { QStringLiteral("currentIndex"), index },
        { QStringLiteral("percent"), percent } });
}

} // namespace

class TestPlaybackRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void lastSongComesBackPaused_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("urlStored");
        QTest::addColumn<double>("expectedFraction");
        QTest::newRow("middle, stored URL") << 0.5 << true << 0.5;
        QTest::newRow("middle, URL asked for") << 0.5 << false << 0.5;
        QTest::newRow("start") << 0.0 << true << 0.0;
        QTest::newRow("end restores the start") << 1.0 << true << 0.0;
    }

    // Shown with its title, length and place, the song waits without its audio, which is fetched only once it is played,
    // and then sounds from that place.
    void lastSongComesBackPaused()
    {
        QFETCH(double, percent);
        QFETCH(bool, urlStored);
        QFETCH(double, expectedFraction);
        m_service.addStreamedSong(QStringLiteral("s1"), TestAudio::melodyWav(songMs));
        m_service.addLyric(QStringLiteral("s1"), QStringLiteral("[0,4000]<0,4000,0>词"));
        const QString url = urlStored ? m_service.streamUrl(QStringLiteral("s1")) : QString();
        writeQueueFile(queueFile({ songObject(QStringLiteral("s0")), songObject(QStringLiteral("s1"), url),
                                     songObject(QStringLiteral("s2")) },
            1, percent));

        PlaylistManager manager;
        QCOMPARE(manager.playlistcount(), 3);
        QCOMPARE(manager.currentIndex(), 1);
        PlaybackEngine *player = manager.engine();
        QVERIFY(player->source().isEmpty());

        manager.restoreLastPlayback();
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲s1"));
        QTRY_VERIFY(isLoadedAndPaused(player));
        QVERIFY(manager.isPaused());
        QCOMPARE(player->duration(), songMs); // the catalogue's "00:04"
        QCOMPARE(manager.playerDuration(), songMs);
        const qint64 expected = qint64(double(songMs) * expectedFraction);
        QTRY_VERIFY2(qAbs(player->position() - expected) < 100, QByteArray::number(player->position()));
        // The restore fetches the lyric only to show it: neither the queue nor the lyric cache keeps it.
        QTRY_COMPARE(manager.LyricLine_get().size(), 1);
        QCOMPARE(manager.playlist().at(1).lyric, QString());
        QCOMPARE(manager.loadLyricFromCache(QStringLiteral("s1")), QString());
        // The lyric was asked for with the song: its audio (and its URL) would have been asked by now.
        QCOMPARE(m_service.songUrlRequests(), 0);
        QCOMPARE(m_service.streamRequests(QStringLiteral("s1")), 0);

        QTest::qWait(300);
        QVERIFY(isLoadedAndPaused(player));
        const qint64 position = player->position();
        manager.restoreLastPlayback(); // once only
        QCOMPARE(player->position(), position);

        manager.playstop();
        QTRY_VERIFY(isPlaying(manager));
        QVERIFY(!manager.isPaused());
        // Its audio came now (the next song's URL may be asked ahead, as the song is short).
        QVERIFY(m_service.streamRequests(QStringLiteral("s1")) >= 1);
        QVERIFY2(player->position() >= expected - 100 && player->position() < expected + 1500,
            QByteArray::number(player->position()));
        QCOMPARE(player->duration(), songMs);
    }

    void restoreUsesTheLyricCacheFile()
    {
        m_service.addStreamedSong(QStringLiteral("s1"), TestAudio::melodyWav(songMs));
        writeQueueFile(
            queueFile({ songObject(QStringLiteral("s1"), m_service.streamUrl(QStringLiteral("s1"))) }, 0, 0.2));
        PlaylistManager manager;
        manager.saveLyricToCache(QStringLiteral("s1"), QStringLiteral("[0,4000]<0,4000,0>词"));
        manager.restoreLastPlayback();
        QCOMPARE(manager.playlist().at(0).lyric, QStringLiteral("[0,4000]<0,4000,0>词"));
        QCOMPARE(manager.LyricLine_get().size(), 1);
        QTRY_VERIFY(isLoadedAndPaused(manager.engine()));
        QCOMPARE(m_service.lyricSearchRequests(), 0);
    }

    void queueFileForms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("songs");
        QTest::addColumn<int>("index");
        // Where the restored song comes back paused, as a fraction of its length.
        QTest::addColumn<double>("fraction");
        const QJsonArray three { songObject(QStringLiteral("a")), songObject(QStringLiteral("b")),
            songObject(QStringLiteral("c")) };
        const QStringList abc { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        QTest::newRow("index in range") << queueFile(three, 2, 0.25) << abc << 2 << 0.25;
        QTest::newRow("index out of range") << queueFile(three, 7, 0.5) << abc << -1 << 0.0;
        QTest::newRow("negative index") << queueFile(three, -1, 0.5) << abc << -1 << 0.0;
        QTest::newRow("older array form") << QJsonDocument(three).toJson(QJsonDocument::Compact) << abc << -1 << 0.0;
        QTest::newRow("elements not objects")
            << queueFile({ 1, QStringLiteral("x"), songObject(QStringLiteral("a")), QJsonValue(), QJsonArray {},
                             songObject(QStringLiteral("b")) },
                   1, 0.5)
            << QStringList { QStringLiteral("a"), QStringLiteral("b") } << 1 << 0.5;
        QTest::newRow("index not a number") << queueFile(three, QStringLiteral("1"), 0.5) << abc << -1 << 0.0;
        QTest::newRow("playlist not an array")
            << queueFile({}, 0, 0.5).replace("[]", "5") << QStringList() << -1 << 0.0;
        QTest::newRow("percent not a number") << queueFile(three, 0, QStringLiteral("x")) << abc << 0 << 0.0;
        QTest::newRow("members of the wrong type")
            << compact({ { QStringLiteral("playlist"),
                             QJsonArray { QJsonObject {
                                 { QStringLiteral("songhash"), 5 }, { QStringLiteral("title"), QJsonArray {} } } } },
                   { QStringLiteral("currentIndex"), 0 } })
            << QStringList { QString() } << 0 << 0.0;
    }

    void queueFileForms()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, songs);
        QFETCH(int, index);
        QFETCH(double, fraction);
        for (const QString &hash : songs)
            m_service.addStreamedSong(hash, TestAudio::melodyWav(songMs));
        writeQueueFile(content);
        PlaylistManager manager;
        QCOMPARE(hashes(manager.playlist()), songs);
        QCOMPARE(manager.currentIndex(), index);
        manager.restoreLastPlayback();
        PlaybackEngine *player = manager.engine();
        if (index < 0) {
            // Nothing to come back: no song is asked for, none is shown.
            QVERIFY(player->source().isEmpty());
            QCOMPARE(manager.currentTitle(), QString());
            QCOMPARE(m_service.songUrlRequests(), 0);
            return;
        }
        const QString hash = songs.at(index);
        QCOMPARE(manager.currentTitle(), manager.playlist().at(index).title);
        QTRY_VERIFY(player->hasSource());
        QTRY_VERIFY(isLoadedAndPaused(player));
        const qint64 expected = qint64(double(player->duration()) * fraction);
        QTRY_VERIFY2(qAbs(player->position() - expected) < 100, QByteArray::number(player->position()));
    }

    void unreadableQueueFileKeepsTheQueue_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text abc") << QByteArray("abc");
        QTest::newRow("truncated") << queueFile({ songObject(QStringLiteral("x")) }, 0, 0.5).left(40);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\xff\x13\x37\x00\x01", 6).repeated(1000);
        QTest::newRow("a number") << QByteArray("42");
    }

    void unreadableQueueFileKeepsTheQueue()
    {
        QFETCH(QByteArray, content);
        writeQueueFile(queueFile({ songObject(QStringLiteral("a")), songObject(QStringLiteral("b")) }, 1, 0.5));
        PlaylistManager manager;
        writeQueueFile(content);
        LogCapture log;
        manager.loadPlaylistFromCache();
        QVERIFY(log.contains(QStringLiteral("播放列表缓存格式错误")));
        QCOMPARE(hashes(manager.playlist()), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(manager.currentIndex(), 1);

        PlaylistManager restarted; // starts with nothing, and nothing breaks
        QCOMPARE(restarted.playlistcount(), 0);
        QCOMPARE(restarted.currentIndex(), -1);
        restarted.restoreLastPlayback();
    }

    void quittingStoresThePosition()
    {
        {
            PlaylistManager manager;
            manager.addSong(QStringLiteral("歌曲a"), QStringLiteral("a"), QStringLiteral("歌手"), {}, {}, {});
            QVERIFY(writeCachedSong(manager, 0, songMs));
            manager.playSongbyindex(0);
            QTRY_VERIFY(manager.playerDuration() > 0);
            manager.setposistion(0.6f);
            QTRY_VERIFY(manager.getpercent() >= 0.6f);
            manager.playstop();
            manager.savePlaylistToCache(); // what the start-up runs on aboutToQuit
            QFile file(manager.getPlaylistCachePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
            QCOMPARE(saved.value(QStringLiteral("currentIndex")).toInt(), 0);
            QCOMPARE(saved.value(QStringLiteral("percent")).toDouble(), double(manager.getpercent()));
        }
        PlaylistManager restarted;
        QCOMPARE(restarted.currentIndex(), 0);
    }

    // A save that the disk cannot finish leaves the previous complete file.
    void interruptedSaveKeepsThePreviousFile_data()
    {
        QTest::addColumn<bool>("lyric");
        QTest::newRow("queue cache") << false;
        QTest::newRow("lyric cache") << true;
    }

    void interruptedSaveKeepsThePreviousFile()
    {
        QFETCH(bool, lyric);
        PlaylistManager manager;
        manager.addSong(QStringLiteral("歌曲a"), QStringLiteral("a"), QStringLiteral("歌手"), {}, {}, {});
        manager.saveLyricToCache(QStringLiteral("a"), QStringLiteral("[0,1000]<0,1000,0>短"));
        const QString path = lyric ? m_service.environment().cacheDir() + QStringLiteral("/lyrics_a.json")
                                   : manager.getPlaylistCachePath();
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray previous = before.readAll();
        before.close();

        LogCapture log;
        {
            const FileSizeLimit fullDisk(4096);
            const QString longText(8000, QLatin1Char('x'));
            if (lyric)
                manager.saveLyricToCache(QStringLiteral("a"), longText);
            else
                manager.addSong(longText, QStringLiteral("b"), QStringLiteral("歌手"), {}, {}, {});
        }
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), previous);
        if (!lyric) {
            QVERIFY(log.contains(QStringLiteral("无法写入播放列表缓存:")));
            PlaylistManager restarted;
            QCOMPARE(hashes(restarted.playlist()), QStringList { QStringLiteral("a") });
        }
    }

private:
    void writeQueueFile(const QByteArray &content)
    {
        QFile file(m_service.environment().cacheDir() + QStringLiteral("/playlist_cache.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestPlaybackRestore)
#include "tst_playbackrestore.moc"
