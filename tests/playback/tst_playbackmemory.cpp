// What the player remembers while real songs play: the songs heard go into the history, and a song's lyric offset
// moves the lyric the views show and is there again after a restart, for that song only.
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int playbackTimeoutMs = 20000;
// Two lines: the first from the start, the second from 1 s.
const QString twoLines = QStringLiteral("[0,1000]<0,1000,0>一\n[1000,9000]<0,9000,0>二");

} // namespace

class TestPlaybackMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_service.reset(); }

    void songsPlayedToTheirEndGoToTheTopOfTheHistory()
    {
        {
            PlaylistManager manager;
            queueSong(manager, QStringLiteral("a"));
            queueSong(manager, QStringLiteral("b"));
            QVERIFY(writeCachedSong(manager, 0, 1500));
            QVERIFY(writeCachedSong(manager, 1, 1500));
            manager.playSongbyindex(0);
            QTRY_COMPARE_WITH_TIMEOUT(manager.history()->hashes(), QStringList({ "a" }), playbackTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(manager.history()->hashes(), QStringList({ "b", "a" }), playbackTimeoutMs);
            // The queue starts over: a again, moved up rather than listed twice.
            QTRY_COMPARE_WITH_TIMEOUT(manager.history()->hashes(), QStringList({ "a", "b" }), playbackTimeoutMs);
            manager.playstop();
        }
        PlaylistManager restarted;
        QCOMPARE(restarted.history()->hashes(), QStringList({ "a", "b" }));
        QCOMPARE(restarted.history()->list().at(0).title, QStringLiteral("歌曲a"));
    }

    void songSkippedEarlyIsNotRecorded()
    {
        PlaylistManager manager;
        queueSong(manager, QStringLiteral("long"));
        queueSong(manager, QStringLiteral("next"));
        QVERIFY(writeCachedSong(manager, 0, 30000));
        QVERIFY(writeCachedSong(manager, 1, 30000));
        manager.playSongbyindex(0);
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(manager)->position() > 1500, playbackTimeoutMs);
        manager.playSongbyindex(1);
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(manager)->position() > 500, playbackTimeoutMs);
        manager.playstop();
        QCOMPARE(manager.history()->count(), 0);
    }

    void lyricOffsetMovesTheShownLineAndStaysWithItsSong()
    {
        m_service.addLyric(QStringLiteral("a"), twoLines);
        {
            PlaylistManager manager;
            queueSong(manager, QStringLiteral("a"));
            queueSong(manager, QStringLiteral("b"));
            QVERIFY(writeCachedSong(manager, 0, 6000));
            QVERIFY(writeCachedSong(manager, 1, 6000));
            manager.playSongbyindex(0);
            QTRY_COMPARE_WITH_TIMEOUT(manager.lyricsindexget(), 1, playbackTimeoutMs);
            manager.playstop();
            QTRY_VERIFY(!isPlaying(manager));
            QVERIFY(playerOf(manager)->position() < 3000);

            // Two seconds later: the first line again, at once, while paused.
            manager.shiftLyric(4);
            QCOMPARE(manager.lyricOffset(), 2000);
            QCOMPARE(manager.lyricsindexget(), 0);
            QCOMPARE(manager.getcurrlyric(), QStringLiteral("一"));
            manager.shiftLyric(-3);
            QCOMPARE(manager.lyricOffset(), 500);

            manager.playSongbyindex(1);
            QCOMPARE(manager.lyricOffset(), 0);
            manager.playSongbyindex(0);
            QCOMPARE(manager.lyricOffset(), 500);
            manager.savePlaylistToCache();
            manager.playstop();
        }
        PlaylistManager restarted;
        QCOMPARE(restarted.currentSongHash(), QStringLiteral("a"));
        QCOMPARE(restarted.lyricOffset(), 500);
        restarted.playSongbyindex(1);
        QCOMPARE(restarted.lyricOffset(), 0);
        restarted.playstop();
    }

    void shiftWithoutASongDoesNothing()
    {
        PlaylistManager manager;
        manager.shiftLyric(1);
        QCOMPARE(manager.lyricOffset(), 0);
    }

private:
    TestMusicService m_service;
};

QTEST_MAIN(TestPlaybackMemory)
#include "tst_playbackmemory.moc"
