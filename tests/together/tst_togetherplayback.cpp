// The together queue with real playback, driven the way the room client drives it: the room's list keeping the
// current song by hash, which copy of a room song is played, the end of a song, a song whose URL comes late, and a
// room position that must reach its own song only.
#include "playbacktesting.h"
#include "testmusicservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 12000;

QJsonObject listEntry(const QString &hash)
{
    return { { QStringLiteral("songhash"), hash }, { QStringLiteral("songname"), QStringLiteral("歌曲") + hash },
        { QStringLiteral("singername"), QStringLiteral("歌手") },
        { QStringLiteral("duration"), QStringLiteral("0:12") } };
}

TestHttpResponse lateUrlAnswer(const QString &url, int delayMs)
{
    TestHttpResponse answer = TestHttpResponse::json(QStringLiteral("{\"url\":[\"%1\"]}").arg(url).toUtf8());
    answer.delayMs = delayMs;
    return answer;
}

} // namespace

class TestTogetherPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_service.reset();
        for (const char *hash : { "a", "b" })
            m_service.addStreamedSong(QString::fromLatin1(hash), TestAudio::melodyWav(songMs));
        m_manager = std::make_unique<PlaylistManager>();
        m_manager->changeplaylisttype(PlaylistManager::TOGETHER);
    }

    void cleanup() { m_manager.reset(); }

    void theRoomsListKeepsTheCurrentSongByHash()
    {
        m_manager->syncTogetherPlaylistFromServer({ listEntry(QStringLiteral("a")), listEntry(QStringLiteral("b")) });
        QCOMPARE(m_manager->currentIndex(), -1);
        play(QStringLiteral("b"), m_service.streamUrl(QStringLiteral("b")));
        QCOMPARE(m_manager->currentIndex(), 1);
        QSignalSpy indexChanges(m_manager.get(), &PlaylistManager::currentIndexChanged);
        QSignalSpy listChanges(m_manager.get(), &PlaylistManager::togetherplaylistUpdated);
        // Elements that are no song are skipped.
        m_manager->syncTogetherPlaylistFromServer(
            { listEntry(QStringLiteral("b")), 7, listEntry(QStringLiteral("a")) });
        QCOMPARE(hashes(m_manager->togetherplaylist()), (QStringList { QStringLiteral("b"), QStringLiteral("a") }));
        QCOMPARE(m_manager->currentIndex(), 0);
        QCOMPARE(indexChanges.count(), 1);
        QCOMPARE(listChanges.count(), 1);
        // A list without the current song leaves the index where it was.
        m_manager->syncTogetherPlaylistFromServer({ listEntry(QStringLiteral("a")), listEntry(QStringLiteral("c")) });
        QCOMPARE(m_manager->currentIndex(), 0);
        QCOMPARE(indexChanges.count(), 1);
        // Lists only mirror the room; the song plays on.
        QTRY_VERIFY(isPlaying(*m_manager));
        QCOMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl(QStringLiteral("b"))));
    }

    void aCachedCopyIsReadOnlyForAListedSong()
    {
        // Both songs have a cached copy from normal play.
        for (const QString &hash : { QStringLiteral("a"), QStringLiteral("b") }) {
            SongInfo song;
            song.title = QStringLiteral("歌曲") + hash;
            song.singername = QStringLiteral("歌手");
            QVERIFY(writeCachedCopy(song, songMs));
        }
        // A song new to this client is streamed from the room's URL.
        play(QStringLiteral("a"), m_service.streamUrl(QStringLiteral("a")));
        QTRY_VERIFY(isPlaying(*m_manager));
        QCOMPARE(m_service.streamRequests(QStringLiteral("a")), 1);
        // A song the room listed before plays from its copy.
        m_manager->syncTogetherPlaylistFromServer({ listEntry(QStringLiteral("a")), listEntry(QStringLiteral("b")) });
        play(QStringLiteral("b"), m_service.streamUrl(QStringLiteral("b")));
        QTRY_VERIFY(isPlaying(*m_manager));
        QVERIFY(playerOf(*m_manager)->source().isLocalFile());
        QCOMPARE(m_service.streamRequests(QStringLiteral("b")), 0);
    }

    void theEndOfASongWaitsForTheRoom()
    {
        m_service.addStreamedSong(QStringLiteral("short"), TestAudio::melodyWav(1500));
        m_manager->syncTogetherPlaylistFromServer(
            { listEntry(QStringLiteral("short")), listEntry(QStringLiteral("a")) });
        play(QStringLiteral("short"), m_service.streamUrl(QStringLiteral("short")));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTRY_VERIFY_WITH_TIMEOUT(!isPlaying(*m_manager), 6000);
        QTest::qWait(1000);
        QVERIFY(!isPlaying(*m_manager));
        QCOMPARE(m_manager->currentIndex(), 0);
        QCOMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl(QStringLiteral("short"))));
        QCOMPARE(m_service.streamRequests(QStringLiteral("a")), 0);
    }

    void aSongWithoutAUrlWaitsPausedForItsAnswer()
    {
        const QString url = m_service.streamUrl(QStringLiteral("a"));
        m_service.setSongUrlAnswer(QStringLiteral("a"), lateUrlAnswer(url, 800));
        m_manager->setTogetherSeekPercent(0.5);
        play(QStringLiteral("a"), QString());
        QVERIFY(m_manager->isPaused());
        QTest::qWait(400);
        QVERIFY(m_manager->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), 5000);
        QVERIFY(!m_manager->isPaused());
        // The fraction set before reaches the song once its media has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() >= songMs / 2 - 500, 5000);
        // The answer stays with the song: starting it again needs no second question.
        QCOMPARE(m_manager->togetherplaylist().first().url, url);
        play(QStringLiteral("a"), QString());
        QTRY_VERIFY(isPlaying(*m_manager));
        QCOMPARE(m_service.songUrlRequests(), 1);
    }

    void aRoomPositionReachesItsOwnSongOnly()
    {
        m_manager->setTogetherSeekPercent(0.5);
        play(QStringLiteral("a"), m_service.streamUrl(QStringLiteral("a")));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() >= songMs / 2 - 500, 5000);
        play(QStringLiteral("b"), m_service.streamUrl(QStringLiteral("b")));
        QTRY_VERIFY(isPlaying(*m_manager));
        // The room pauses and resumes the next song: the backend reports its buffer again each time.
        m_manager->setPaused(true);
        QTRY_VERIFY(!isPlaying(*m_manager));
        m_manager->setPaused(false);
        QTRY_VERIFY(isPlaying(*m_manager));
        QTest::qWait(800);
        QVERIFY2(playerOf(*m_manager)->position() < 3000, "the first song's position reached the second");
    }

    void leavingDropsAPendingPosition()
    {
        m_service.setSongUrlAnswer(QStringLiteral("a"), lateUrlAnswer(m_service.streamUrl(QStringLiteral("a")), 800));
        m_manager->setTogetherSeekPercent(0.6);
        play(QStringLiteral("a"), QString());
        // The room is left before the song's URL came, and joined again.
        m_manager->changeplaylisttype(PlaylistManager::NORMAL);
        m_manager->changeplaylisttype(PlaylistManager::TOGETHER);
        play(QStringLiteral("b"), m_service.streamUrl(QStringLiteral("b")));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTest::qWait(1200);
        QCOMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl(QStringLiteral("b"))));
        QVERIFY2(playerOf(*m_manager)->position() < 3000, "a position of the room left behind was applied");
        QCOMPARE(m_service.streamRequests(QStringLiteral("a")), 0);
    }

    void leavingWithoutANormalSongShowsNoRoomSong()
    {
        m_service.addLyric(QStringLiteral("a"), QStringLiteral("[0,12000]<0,12000,0>房间的歌"));
        play(QStringLiteral("a"), m_service.streamUrl(QStringLiteral("a")));
        QTRY_COMPARE(m_manager->getcurrlyric(), QStringLiteral("房间的歌"));
        QTRY_VERIFY(m_manager->durationstr() != QStringLiteral("00:00"));
        // The normal queue is empty: nothing of the room's song may stay on show.
        m_manager->setPaused(true);
        m_manager->changeplaylisttype(PlaylistManager::NORMAL);
        QCOMPARE(m_manager->currentIndex(), -1);
        QVERIFY(m_manager->isPaused());
        QCOMPARE(m_manager->durationstr(), QStringLiteral("00:00"));
        QVERIFY(m_manager->getcurrlyric() != QStringLiteral("房间的歌"));
        QTest::qWait(500);
        QVERIFY(!isPlaying(*m_manager));
        QVERIFY(m_manager->getcurrlyric() != QStringLiteral("房间的歌"));
    }

private:
    void play(const QString &hash, const QString &url)
    {
        m_manager->playTogetherSongFromServer(url, QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手"),
            QString(), QStringLiteral("专辑"), QStringLiteral("0:12"));
    }

    TestMusicService m_service;
    std::unique_ptr<PlaylistManager> m_manager;
};

QTEST_MAIN(TestTogetherPlayback)
#include "tst_togetherplayback.moc"
