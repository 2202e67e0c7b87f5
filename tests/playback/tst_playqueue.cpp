// The play queue: adding, inserting, removing, clearing, 播放全部, wrap-around and the signals each operation emits.
#include "playbacktesting.h"
#include "logcapture.h"
#include "player/playbacklog.h"
#include "queue/queuesaver.h"
#include "testmusicservice.h"

#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

// Bundles the queue signals so that one local variable watches them. A QSignalSpy counts from its
// construction, so a test builds this after its setup; signals from filling the queue then stay
// out of the counts.
struct Spies
{
    explicit Spies(PlaylistManager &manager)
        : playlistUpdated(&manager, &PlaylistManager::playlistUpdated)
        , togetherUpdated(&manager, &PlaylistManager::togetherplaylistUpdated)
        , indexChanged(&manager, &PlaylistManager::currentIndexChanged)
        , songChanged(&manager, &PlaylistManager::currentSongChanged)
    { }
    QSignalSpy playlistUpdated;
    QSignalSpy togetherUpdated;
    QSignalSpy indexChanged;
    QSignalSpy songChanged;
};

// Each song gets a cached copy, so playing one makes it current at once, without the network.
void addSongs(PlaylistManager &manager, int count)
{
    // The row written is the last one, which is the song just added only while its hash is new:
    // addSong ignores a hash that is already queued. A count of 0 leaves the queue empty, as
    // playAllReplacesTheQueueAtOnce uses it.
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        // The number is put after "03:0", so song 1 lasts "03:01"; from the eleventh song on the
        // text would no longer be a normal duration.
        manager.addSong(QStringLiteral("title") + n, QStringLiteral("hash") + n, QStringLiteral("singer") + n,
            QStringLiteral("cover") + n, QStringLiteral("album") + n, QStringLiteral("03:0") + n);
        PlaybackTesting::writeCachedSong(manager, manager.playlistcount() - 1, 300);
    }
}

} // namespace

// Checks the queue through PlaylistManager's public calls. A typical test fills a fresh manager
// with addSongs, makes a song current, starts the spies and then does the one operation it is
// about. A restart is played by constructing a second manager, which reads back what the first one
// saved.
class TestPlayQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row, so the rows of
    // one table do not see each other's queue.
    void init() { m_service.reset(); }

    void addSongAppendsAndSavesOnce()
    {
        PlaylistManager manager;
        Spies spies(manager);
        addSongs(manager, 2);
        QCOMPARE(manager.playlistcount(), 2);
        // One signal for each addSong; writing the cached copy adds none.
        QCOMPARE(spies.playlistUpdated.count(), 2);
        QVERIFY(QFile::exists(manager.getPlaylistCachePath()));

        const SongInfo song = manager.playlist().at(1);
        QCOMPARE(song.title, QStringLiteral("title1"));
        QCOMPARE(song.singername, QStringLiteral("singer1"));
        QCOMPARE(song.union_cover, QStringLiteral("cover1"));
        QCOMPARE(song.album_name, QStringLiteral("album1"));
        QCOMPARE(song.duration, QStringLiteral("03:01"));
        // Adding stores only what the caller passed: address and lyrics stay empty, even though a
        // cached copy exists by now.
        QVERIFY(song.url.isEmpty());
        QVERIFY(song.lyric.isEmpty());
    }

    void queueListingIsOnlyLoggedWhenAskedFor_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("listings");
        QTest::newRow("by default") << QString() << 0;
        // With the category on, the listing is written once for each added song, hence 3 for three
        // songs.
        QTest::newRow("asked for") << QStringLiteral("korvel.playback.queue.debug=true") << 3;
    }

    void queueListingIsOnlyLoggedWhenAskedFor()
    {
        QFETCH(QString, rules);
        QFETCH(int, listings);
        QLoggingCategory::setFilterRules(rules);
        LogCapture log;
        PlaylistManager manager;
        addSongs(manager, 3);
        // Filter rules hold for the whole process. They are put back before the comparisons, since
        // a failing QCOMPARE returns at once and would leave the listing switched on for later
        // tests.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.count(QStringLiteral("当前歌曲列表")), listings);
        // The rest of the playback diagnostics keep their level.
        QVERIFY(lcPlayback().isDebugEnabled());
    }

    // The hash alone identifies a song. A second add with another title neither overwrites the
    // stored entry nor, through addSongNext, moves it behind the current song.
    void duplicateHashIsIgnoredWithoutSignal()
    {
        PlaylistManager manager;
        addSongs(manager, 2);
        Spies spies(manager);
        manager.addSong(QStringLiteral("other title"), QStringLiteral("hash1"), {}, {}, {}, {});
        manager.addSongNext(QStringLiteral("other title"), QStringLiteral("hash0"), {}, {}, {}, {});
        QCOMPARE(manager.playlistcount(), 2);
        QCOMPARE(manager.playlist().at(1).title, QStringLiteral("title1"));
        QCOMPARE(spies.playlistUpdated.count(), 0);
        QCOMPARE(spies.indexChanged.count(), 0);
    }

    void addSongNext_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected");
        // The new song lands at current + 1, and -1 fits the same rule: -1 gives row 0, 0 gives
        // row 1, and 2 gives row 3, which is the end of a queue of three.
        QTest::newRow("no current song: at the head") << -1 << QStringList { "new", "hash0", "hash1", "hash2" };
        QTest::newRow("first song current") << 0 << QStringList { "hash0", "new", "hash1", "hash2" };
        QTest::newRow("last song current: appended") << 2 << QStringList { "hash0", "hash1", "hash2", "new" };
    }

    void addSongNext()
    {
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        PlaylistManager manager;
        addSongs(manager, 3);
        if (current >= 0)
            manager.playSongbyindex(current);
        // Started after playSongbyindex, whose own index change would otherwise be counted against
        // the insertion.
        Spies spies(manager);
        manager.addSongNext(QStringLiteral("New"), QStringLiteral("new"), {}, {}, {}, {});
        QCOMPARE(PlaybackTesting::hashes(manager.playlist()), expected);
        // The insertion is behind the current row, so the index needs no shift and no signal.
        QCOMPARE(manager.currentIndex(), current);
        QCOMPARE(spies.playlistUpdated.count(), 1);
        QCOMPARE(spies.indexChanged.count(), 0);
    }

    // removeSong on the current song leaves nothing current and tells it once with -1. This
    // differs from removeSongs, which goes on to the play mode's next song.
    void removeCurrentSongClearsTheIndex()
    {
        PlaylistManager manager;
        addSongs(manager, 3);
        manager.playSongbyindex(1);
        Spies spies(manager);
        manager.removeSong(1);
        QCOMPARE(PlaybackTesting::hashes(manager.playlist()), (QStringList { "hash0", "hash2" }));
        QCOMPARE(manager.currentIndex(), -1);
        QCOMPARE(spies.playlistUpdated.count(), 1);
        QCOMPARE(spies.indexChanged.count(), 1);
        QCOMPARE(spies.indexChanged.at(0).at(0).toInt(), -1);
        QCOMPARE(manager.currentTitle(), QString());
    }

    // The song that plays stays current: it is the one shown, saved as current, and followed by its own next song.
    void removeEarlierSongKeepsTheCurrentSong()
    {
        PlaylistManager manager;
        addSongs(manager, 4);
        manager.playSongbyindex(2);
        Spies spies(manager);
        manager.removeSong(0);
        // Removing row 0 shifts hash2 from row 2 to row 1. The index must follow, with a signal,
        // or it would point at hash3.
        QCOMPARE(manager.currentIndex(), 1);
        QCOMPARE(spies.indexChanged.count(), 1);
        QCOMPARE(spies.indexChanged.at(0).at(0).toInt(), 1);
        QCOMPARE(manager.currentSongHash(), QStringLiteral("hash2"));
        QCOMPARE(manager.currentTitle(), QStringLiteral("title2"));
        {
            // Built while the first manager still lives, so the new current row must already be in
            // the saved queue right after the removal, without waiting for a shutdown.
            const PlaylistManager restarted;
            QCOMPARE(restarted.currentSongHash(), QStringLiteral("hash2"));
        }

        // The queue is now hash1, hash2, hash3 with row 1 current, so next is row 2. An index left
        // at 2 would have wrapped to hash1.
        manager.playNext();
        QCOMPARE(manager.currentSongHash(), QStringLiteral("hash3"));
    }

    void removeLaterSongLeavesTheIndex()
    {
        PlaylistManager manager;
        addSongs(manager, 3);
        manager.playSongbyindex(1);
        Spies spies(manager);
        manager.removeSong(2);
        QCOMPARE(manager.currentIndex(), 1);
        QCOMPARE(spies.indexChanged.count(), 0);
        QCOMPARE(manager.currentSongHash(), QStringLiteral("hash1"));
    }

    void removeOutOfRangeDoesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        // In a queue of two the valid rows are 0 and 1, so 2 is the first row past the end.
        QTest::newRow("size") << 2;
    }

    void removeOutOfRangeDoesNothing()
    {
        QFETCH(int, index);
        PlaylistManager manager;
        addSongs(manager, 2);
        Spies spies(manager);
        manager.removeSong(index);
        QCOMPARE(manager.playlistcount(), 2);
        QCOMPARE(spies.playlistUpdated.count(), 0);
    }

    void clearPlaylistEmitsUpdateThenIndex()
    {
        PlaylistManager manager;
        addSongs(manager, 3);
        manager.playSongbyindex(1);
        // Both handlers write to one list because separate spies would give counts but not the
        // order between two signals.
        QStringList order;
        connect(&manager, &PlaylistManager::playlistUpdated, this, [&order] { order << "playlistUpdated"; });
        connect(&manager, &PlaylistManager::currentIndexChanged, this,
            [&order](int index) { order << QStringLiteral("currentIndexChanged(%1)").arg(index); });
        manager.clearPlaylist();
        QCOMPARE(order, (QStringList { "playlistUpdated", "currentIndexChanged(-1)" }));
        QCOMPARE(manager.playlistcount(), 0);
        QCOMPARE(manager.currentIndex(), -1);

        // The first manager is still alive here, so the empty queue must have been saved by
        // clearPlaylist itself.
        PlaylistManager reloaded;
        QCOMPARE(reloaded.playlistcount(), 0);
    }

    void nextAndPreviousWrap_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("afterNext");
        QTest::addColumn<int>("afterPrevious");
        QTest::newRow("middle") << 3 << 1 << 2 << 0;
        QTest::newRow("last song: next wraps to first") << 3 << 2 << 0 << 1;
        QTest::newRow("first song: previous wraps to last") << 3 << 0 << 1 << 2;
        // No current song is a case of its own: next starts at row 0 and previous at the last row,
        // 2. Plain wrap-around from -1 would give (-1 - 1 + 3) % 3 = 1 for previous.
        QTest::newRow("no current song") << 3 << -1 << 0 << 2;
        QTest::newRow("single song") << 1 << 0 << 0 << 0;
    }

    void nextAndPreviousWrap()
    {
        QFETCH(int, size);
        QFETCH(int, current);
        QFETCH(int, afterNext);
        QFETCH(int, afterPrevious);
        {
            PlaylistManager manager;
            addSongs(manager, size);
            // For the row without a current song this passes -1, which must leave the index at -1
            // for the expected rows to hold.
            manager.playSongbyindex(current);
            manager.playNext();
            QCOMPARE(manager.currentIndex(), afterNext);
        }
        // The second manager would otherwise load the first one's queue and current song, and
        // addSongs would be ignored for the duplicate hashes. The scope above ends the first
        // manager before the cache goes.
        m_service.environment().clearCache();
        {
            PlaylistManager manager;
            addSongs(manager, size);
            manager.playSongbyindex(current);
            manager.playPrevious();
            QCOMPARE(manager.currentIndex(), afterPrevious);
        }
    }

    void emptyQueueRejectsNextAndPrevious()
    {
        PlaylistManager manager;
        Spies spies(manager);
        // The expected message has to be registered before the call that logs it. Each
        // registration covers one message, and QtTest fails the test if it never comes, so this
        // also proves that the empty queue was noticed.
        QTest::ignoreMessage(QtDebugMsg, "索引出错！");
        manager.playNext();
        QTest::ignoreMessage(QtDebugMsg, "索引出错！");
        manager.playPrevious();
        QCOMPARE(manager.currentIndex(), -1);
        QCOMPARE(spies.indexChanged.count(), 0);
    }

    void currentSongGetters()
    {
        PlaylistManager manager;
        QCOMPARE(manager.currentIndex(), -1);
        QCOMPARE(manager.currentSongHash(), QString());
        QCOMPARE(manager.currentTitle(), QString());
        QCOMPARE(manager.currentsingername(), QString());
        QCOMPARE(manager.union_cover(), QString());
        addSongs(manager, 2);
        // Adding songs does not select one: the getters stay empty until a song is played.
        QCOMPARE(manager.currentTitle(), QString());
        manager.playSongbyindex(1);
        QCOMPARE(manager.currentSongHash(), QStringLiteral("hash1"));
        QCOMPARE(manager.currentTitle(), QStringLiteral("title1"));
        QCOMPARE(manager.currentsingername(), QStringLiteral("singer1"));
        QCOMPARE(manager.union_cover(), QStringLiteral("cover1"));
    }

    void addandplayPlaysExistingEntry()
    {
        PlaylistManager manager;
        addSongs(manager, 3);
        // The hash is queued already, so the call plays row 2 and drops the new details; the title
        // remains "title2", not "again".
        manager.addandplay(QStringLiteral("again"), QStringLiteral("hash2"), {}, {}, {}, {});
        QCOMPARE(manager.playlistcount(), 3);
        QCOMPARE(manager.currentIndex(), 2);
        QCOMPARE(manager.currentTitle(), QStringLiteral("title2"));
    }

    // 播放全部 of a page's 30 songs: the queue becomes them in one change and one write, logged in one line, the
    // first song plays, and the next start reads the whole queue back. A song listed twice is queued once.
    void playAllReplacesTheQueueAtOnce_data()
    {
        QTest::addColumn<int>("queuedBefore");
        QTest::addColumn<int>("listedTwice");
        QTest::newRow("into an empty queue") << 0 << -1;
        QTest::newRow("over a queue that plays") << 3 << -1;
        QTest::newRow("a song listed twice") << 0 << 7;
    }

    void playAllReplacesTheQueueAtOnce()
    {
        QFETCH(int, queuedBefore);
        QFETCH(int, listedTwice);
        QVariantList page;
        QStringList expected;
        for (int i = 0; i < 30; ++i) {
            const QString hash = QStringLiteral("all") + QString::number(i);
            m_service.addSong(hash, TestAudio::melodyWav(3000));
            page << QVariantMap { { "songname", QStringLiteral("全部") + QString::number(i) }, { "songhash", hash },
                { "singername", "歌手" }, { "union_cover", "" }, { "album_name", "专辑" }, { "duration", "00:03" } };
            expected << hash;
            // For 7 the page holds 31 entries, with all7 twice in a row, while `expected` keeps
            // 30. The value -1 matches no song.
            if (i == listedTwice)
                page << page.last();
        }
        QStringList before;
        {
            PlaylistManager manager;
            addSongs(manager, queuedBefore);
            if (queuedBefore > 0) {
                // Long enough to be seen playing, however loaded the machine is.
                QVERIFY(writeCachedSong(manager, 1, 20000));
                manager.playSongbyindex(1);
                QTRY_VERIFY(isPlaying(manager));
            }
            const QByteArray beforeFile = fileContent(QueueSaver::path());
            // Switched on so that the missing listing below means something: adding the songs one
            // at a time through addSong would list the queue for each.
            QLoggingCategory::setFilterRules(QStringLiteral("korvel.playback.queue.debug=true"));
            LogCapture log;
            Spies spies(manager);
            QSignalSpy reset(manager.localQueue(), &QAbstractItemModel::modelReset);
            QSignalSpy inserted(manager.localQueue(), &QAbstractItemModel::rowsInserted);

            QVERIFY(manager.playAll(page));
            QTRY_COMPARE(manager.currentTitle(), QStringLiteral("全部0"));
            QTRY_VERIFY(isPlaying(manager));
            // The page's songs have no cached copy, so the first one plays from the service's
            // address; that is also why the checks above wait.
            QCOMPARE(playerOf(manager)->source(), QUrl(m_service.audioUrl(QStringLiteral("all0"))));
            QLoggingCategory::setFilterRules(QString());
            QCOMPARE(manager.currentIndex(), 0);
            QCOMPARE(hashes(manager.playlist()), expected);
            // Either a model reset or a single block of inserted rows will do. Adding row by row
            // would give 30.
            QCOMPARE(reset.count() + inserted.count(), 1);
            QCOMPARE(spies.playlistUpdated.count(), 1);
            QCOMPARE(log.count(QStringLiteral("播放列表已缓存")), 1);
            QCOMPARE(log.count(QStringLiteral("播放全部：播放列表换成 30 首歌曲")), 1);
            QCOMPARE(log.count(QStringLiteral("当前歌曲列表")), 0);
            QVERIFY(fileContent(QueueSaver::path()) != beforeFile);
        }
        PlaylistManager restarted;
        QCOMPARE(hashes(restarted.playlist()), expected);
        QCOMPARE(restarted.playlist().at(29).title, QStringLiteral("全部29"));
    }

    // Nothing to play, or a room that plays its own list: the user's queue and its file stay as they are.
    void playAllWithNothingOrInARoomChangesNothing()
    {
        PlaylistManager manager;
        addSongs(manager, 2);
        const QVariantList page { QVariantMap { { "songname", "别的" }, { "songhash", "other" } } };
        // Read after the two songs are queued, so the comparison at the end covers the bytes of a
        // real queue.
        const QByteArray file = fileContent(QueueSaver::path());
        Spies spies(manager);
        QVERIFY(!manager.playAll({}));
        manager.changeplaylisttype(PlaylistManager::TOGETHER);
        QVERIFY(!manager.playAll(page));
        QCOMPARE(hashes(manager.playlist()), QStringList({ "hash0", "hash1" }));
        QCOMPARE(manager.roomQueue()->count(), 0);
        QCOMPARE(fileContent(QueueSaver::path()), file);
    }

    void convertToSongInfoListReadsCatalogueKeys()
    {
        const QVariantList maps {
            QVariantMap { { "songname", "晴天" }, { "songhash", "h1" }, { "singername", "周杰伦" },
                { "union_cover", "http://c/1.jpg" }, { "album_name", "叶惠美" }, { "duration", "04:29" } },
            QVariantMap { { "songhash", "h2" } },
            QVariant(42),
        };
        const QList<SongInfo> songs = PlaylistManager::convertToSongInfoList(maps);
        // No entry is dropped: the number 42 is not a map and becomes a song with empty fields, so
        // results keep the positions of the input. Keys missing from a map likewise give empty
        // texts.
        QCOMPARE(songs.size(), 3);
        QCOMPARE(songs.at(0).title, QStringLiteral("晴天"));
        QCOMPARE(songs.at(0).singername, QStringLiteral("周杰伦"));
        QCOMPARE(songs.at(0).union_cover, QStringLiteral("http://c/1.jpg"));
        QCOMPARE(songs.at(0).album_name, QStringLiteral("叶惠美"));
        QCOMPARE(songs.at(0).duration, QStringLiteral("04:29"));
        QCOMPARE(songs.at(1).songhash, QStringLiteral("h2"));
        QCOMPARE(songs.at(1).title, QString());
        QCOMPARE(songs.at(2).songhash, QString());
    }

    void propertiesReachQml()
    {
        PlaylistManager manager;
        addSongs(manager, 2);
        manager.playSongbyindex(0);
        // property() looks names up in the meta-object as QML does, so a renamed or undeclared
        // property shows here although the C++ getter still compiles.
        QCOMPARE(manager.property("currentTitle").toString(), QStringLiteral("title0"));
        QCOMPARE(manager.property("playlistcount").toInt(), 2);
        QCOMPARE(manager.property("type").toInt(), 0);
        // From here on the values are the ones shown before any lyric, cover colour or progress
        // has arrived for the song.
        QCOMPARE(manager.property("currlyric").toString(), QStringLiteral("Korvel音乐！"));
        QCOMPARE(manager.property("dominantColor").toString(), QStringLiteral("#FF6B6B"));
        QCOMPARE(manager.property("percentstr").toString(), QStringLiteral("00:00"));
        QCOMPARE(manager.property("lyricCharIndex").toInt(), -1);
    }

private:
    // Shared by the whole class and outlives the managers, which are local to the tests; it also
    // gives access to the environment whose cache is cleared between managers.
    TestMusicService m_service;
};

// Runs the tests on a QCoreApplication, without a GUI. The moc include after it is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestPlayQueue)
#include "tst_playqueue.moc"
