// When the cache directory cannot hold what the player remembers: a directory that cannot be made (a file has its
// name) and a disk that fills up while the favourites, the history or the lyric offsets are written.
#include "filesizelimit.h"
#include "logcapture.h"
#include "playbacktesting.h"
#include "testmusicservice.h"

#include "library/favourites.h"
#include "lyrics/lyricoffsets.h"
#include "library/playhistory.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 3000;

} // namespace

class TestUnwritableCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_service.reset();
        qputenv("KORVEL_CACHE_DIR", m_service.environment().cacheDir().toUtf8());
    }

    void cleanup() { qputenv("KORVEL_CACHE_DIR", m_service.environment().cacheDir().toUtf8()); }

    // The user still hears the song, and the heart, the history and a lyric shift hold for the run; the log says
    // why none of it is kept.
    void aCacheDirectoryThatCannotBeMade()
    {
        const QString taken = m_service.environment().root() + QStringLiteral("/taken");
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("KORVEL_CACHE_DIR", (taken + QStringLiteral("/cache")).toUtf8());
        m_service.addSong(QStringLiteral("a"), TestAudio::melodyWav(songMs));
        m_service.addLyric(QStringLiteral("a"), QStringLiteral("[0,3000]<0,3000,0>词"));

        LogCapture log;
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("a"));
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(manager), 10000);
        QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲a"));

        QVERIFY(manager.toggleCurrentFavourite());
        QCOMPARE(manager.favourites()->hashes(), QStringList { QStringLiteral("a") });
        manager.shiftLyric(1);
        QCOMPARE(manager.lyricOffset(), int(LyricOffsets::stepMs));
        // Played to its end, the song is heard.
        QTRY_COMPARE_WITH_TIMEOUT(manager.history()->hashes(), QStringList { QStringLiteral("a") }, songMs + 10000);

        QVERIFY(log.contains(QStringLiteral("无法创建缓存目录:")));
        QVERIFY(log.contains(QStringLiteral("无法缓存歌曲，只在内存中播放:")));
        QVERIFY(log.contains(QStringLiteral("无法保存歌曲列表:")));
        QVERIFY(log.contains(QStringLiteral("无法保存歌词偏移:")));
        QVERIFY(QFileInfo(taken).isFile());
    }

    void aFullDiskKeepsTheListThatWasThere_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("favourites") << QStringLiteral("favourites");
        QTest::newRow("history") << QStringLiteral("history");
        QTest::newRow("lyric offsets") << QStringLiteral("lyric offsets");
    }

    void aFullDiskKeepsTheListThatWasThere()
    {
        QFETCH(QString, list);
        const SongInfo first = makeSongInfo(QStringLiteral("一"), QStringLiteral("first"), QStringLiteral("歌手"),
            QString(), QStringLiteral("专辑"), QStringLiteral("03:00"));
        // Long enough that its list no longer fits the disk.
        const QString longText(8000, QLatin1Char('x'));
        SongInfo second = first;
        second.songhash = QStringLiteral("second");
        second.album_name = longText;

        Favourites favourites;
        PlayHistory history;
        LyricOffsets offsets;
        const auto write = [&](const SongInfo &song, qint64 offsetMs) {
            if (list == QLatin1String("favourites"))
                favourites.add(song);
            else if (list == QLatin1String("history"))
                history.record(song);
            else
                offsets.setOffset(song.songhash == first.songhash ? song.songhash : longText, offsetMs);
        };
        const QString path = list == QLatin1String("favourites") ? favourites.filePath()
            : list == QLatin1String("history")                   ? history.filePath()
                                                                 : LyricOffsets::filePath();
        write(first, 500);
        const QByteArray before = fileContent(path);
        QVERIFY(!before.isEmpty());

        LogCapture log;
        {
            const FileSizeLimit fullDisk(4096);
            write(second, 1000);
        }
        QVERIFY(log.contains(list == QLatin1String("lyric offsets") ? QStringLiteral("无法保存歌词偏移:")
                                                                    : QStringLiteral("无法保存歌曲列表:")));
        // The file is the one before the change, whole, and nothing half-written lies beside it.
        QCOMPARE(fileContent(path), before);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });

        // For the run the change holds; the next start finds the list as the disk kept it.
        if (list == QLatin1String("favourites")) {
            QCOMPARE(favourites.hashes(), QStringList({ "second", "first" }));
            QCOMPARE(Favourites().hashes(), QStringList { "first" });
        } else if (list == QLatin1String("history")) {
            QCOMPARE(history.hashes(), QStringList({ "second", "first" }));
            QCOMPARE(PlayHistory().hashes(), QStringList { "first" });
        } else {
            QCOMPARE(offsets.offsetFor(longText), qint64(1000));
            QCOMPARE(LyricOffsets().offsetFor(longText), qint64(0));
            QCOMPARE(LyricOffsets().offsetFor(first.songhash), qint64(500));
        }
    }

private:
    TestMusicService m_service;
};

QTEST_GUILESS_MAIN(TestUnwritableCache)
#include "tst_unwritablecache.moc"
