// The play modes on the user's queue with real playback of cached songs: what follows the end of a song and a song
// that fails, what 下一首 does after the last song of 顺序播放, the mode and the shuffled order kept across a
// restart, and the room deciding in together mode.
#include "playbacktesting.h"
#include "testenvironment.h"

#include "playback/transport.h"

#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int shortSongMs = 1500;
constexpr int songMs = 6000;

// The queue's song hashes as one text, "abcd".
QString orderOf(PlaylistManager &manager)
{
    return hashes(manager.playlist()).join(QString());
}

// Queues a cached song for each letter of `letters` and plays the one at `row`; false when it did not start.
bool queueAndPlay(PlaylistManager &manager, const QString &letters, int row)
{
    QStringList songHashes;
    for (const QChar letter : letters)
        songHashes << QString(letter);
    if (!queueCachedSongs(manager, songHashes, songMs))
        return false;
    manager.playSongbyindex(row);
    return QTest::qWaitFor([&] { return isPlaying(manager); });
}

} // namespace

class TestPlayModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_environment.clearCache(); }

    // The end of a song, as the listener hears it: the song that plays next, or none.
    void endOfSong_data()
    {
        QTest::addColumn<Transport::PlayMode>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("then"); // the title that plays after the end; empty: stays paused at the end
        QTest::newRow("列表循环, the last song") << Transport::Loop << 2 << "歌曲a";
        QTest::newRow("单曲循环") << Transport::RepeatOne << 1 << "歌曲b";
        QTest::newRow("顺序播放, the middle") << Transport::Sequential << 1 << "歌曲c";
        QTest::newRow("顺序播放, the last song") << Transport::Sequential << 2 << "";
    }

    void endOfSong()
    {
        QFETCH(Transport::PlayMode, mode);
        QFETCH(int, start);
        QFETCH(QString, then);
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") },
                                 shortSongMs));
        transport.setPlayMode(mode);
        QCOMPARE(transport.playMode(), mode);
        manager.playSongbyindex(start);
        QTRY_VERIFY(isPlaying(manager));
        const QString first = manager.currentTitle();
        QSignalSpy ended(playerOf(manager), &PlaybackEngine::ended);
        QSignalSpy advanced(playerOf(manager), &PlaybackEngine::advanced);
        qint64 latest = 0;
        bool startedAgain = false; // the position went back to the beginning with the same song current
        connect(playerOf(manager), &PlaybackEngine::positionChanged, this, [&](qint64 position) {
            startedAgain = startedAgain || (latest > shortSongMs / 2 && position < latest);
            latest = position;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() || !advanced.isEmpty(), 15000);
        if (then.isEmpty()) {
            // The end is handled as it arrives: no next song was asked for, paused on the last song.
            QVERIFY(advanced.isEmpty());
            QVERIFY(manager.isPaused());
            QCOMPARE(manager.currentTitle(), first);
            QVERIFY(!transport.canGoNext());
            // The play button's first press plays it again from its start.
            QVERIFY(!startedAgain);
            transport.playPause();
            QTRY_VERIFY(isPlaying(manager) && !manager.isPaused());
            QTRY_VERIFY(startedAgain);
            return;
        }
        QTRY_VERIFY(isPlaying(manager) && manager.currentTitle() == then);
        if (then == first)
            QTRY_VERIFY(startedAgain);
    }

    // 下一首 on the last song of 顺序播放 does nothing and says so; in 列表循环 it goes round.
    void nextOnTheLastSong_data()
    {
        QTest::addColumn<Transport::PlayMode>("mode");
        QTest::addColumn<bool>("canGoNext");
        QTest::addColumn<QString>("then");
        QTest::newRow("列表循环") << Transport::Loop << true << "歌曲a";
        QTest::newRow("单曲循环") << Transport::RepeatOne << true << "歌曲a";
        QTest::newRow("顺序播放") << Transport::Sequential << false << "歌曲b";
    }

    void nextOnTheLastSong()
    {
        QFETCH(Transport::PlayMode, mode);
        QFETCH(bool, canGoNext);
        QFETCH(QString, then);
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b") }, songMs));
        transport.setPlayMode(mode);
        manager.playSongbyindex(1);
        QTRY_VERIFY(isPlaying(manager));
        QCOMPARE(transport.canGoNext(), canGoNext);
        QSignalSpy notices(&manager, &PlaylistManager::playbackNotice);
        transport.next();
        QTRY_COMPARE(manager.currentTitle(), then);
        if (canGoNext) {
            QTRY_VERIFY(isPlaying(manager));
            QVERIFY(notices.isEmpty());
        } else {
            QCOMPARE(notices.count(), 1);
            QVERIFY(notices.first().first().toString().contains(QStringLiteral("最后一首")));
            QVERIFY(isPlaying(manager)); // the song plays on
        }
    }

    // A song that fails is skipped in every mode: 单曲循环 does not retry it.
    void failingSongIsSkipped_data()
    {
        QTest::addColumn<Transport::PlayMode>("mode");
        QTest::newRow("列表循环") << Transport::Loop;
        QTest::newRow("单曲循环") << Transport::RepeatOne;
        QTest::newRow("随机播放") << Transport::Shuffle;
    }

    void failingSongIsSkipped()
    {
        QFETCH(Transport::PlayMode, mode);
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        QVERIFY(queueCachedSongs(manager, { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, songMs));
        transport.setPlayMode(mode);
        manager.playSongbyindex(0);
        QTRY_VERIFY(isPlaying(manager));
        raiseError(playerOf(manager), PlaybackEngine::FormatError, QStringLiteral("Demuxing failed"));
        QTRY_VERIFY(isPlaying(manager) && manager.currentTitle() != QLatin1String("歌曲a"));
    }

    // The mode is a setting and the shuffled order goes with the queue: both are there after a restart, and the
    // restarted player goes on in that order.
    void modeAndOrderSurviveARestart()
    {
        QStringList order;
        int heard = -1;
        {
            PlaylistManager manager;
            QVERIFY(queueCachedSongs(manager,
                                     { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                       QStringLiteral("d"), QStringLiteral("e") },
                                     songMs));
            manager.playSongbyindex(2);
            QTRY_VERIFY(isPlaying(manager));
            manager.transport()->setPlayMode(Transport::Loop);
            QSignalSpy modeChanged(manager.transport(), &Transport::playModeChanged);
            manager.transport()->cyclePlayMode();
            manager.transport()->cyclePlayMode();
            QCOMPARE(modeChanged.count(), 2);
            QCOMPARE(manager.transport()->playMode(), Transport::Shuffle);
            QCOMPARE(manager.transport()->playModeName(), QStringLiteral("随机播放"));
            manager.transport()->next();
            QTRY_VERIFY(isPlaying(manager) && manager.currentTitle() != QLatin1String("歌曲c"));
            manager.savePlaylistToCache();
            order = manager.localQueue()->playOrder().shuffled();
            heard = manager.localQueue()->playOrder().heard();
            QCOMPARE(heard, 1);
            QCOMPARE(order.first(), QStringLiteral("c"));
        }
        PlaylistManager restarted;
        restarted.loadPlaylistFromCache();
        QCOMPARE(restarted.transport()->playMode(), Transport::Shuffle);
        QCOMPARE(restarted.localQueue()->playOrder().shuffled(), order);
        QCOMPARE(restarted.localQueue()->currentSong()->songhash, order.at(heard));
        restarted.transport()->next();
        QTRY_VERIFY(isPlaying(restarted));
        QCOMPARE(restarted.localQueue()->currentSong()->songhash, order.at(heard + 1));
        restarted.transport()->previous();
        QTRY_COMPARE(restarted.localQueue()->currentSong()->songhash, order.at(heard));
    }

    // The queue page removes a selection with the song that plays: the mode's next song plays in its place, playing
    // or paused as the song before was, or playback stops where the mode stops. The queue is saved as it is now.
    void removingThePlayingSong_data()
    {
        QTest::addColumn<Transport::PlayMode>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("then"); // the title current afterwards; empty: none, stopped
        // The queue is "abcd".
        QTest::newRow("列表循环: the next left plays") << Transport::Loop << 1 << QList<int> { 1, 2 } << false << "歌曲d";
        QTest::newRow("列表循环: round to the first") << Transport::Loop << 3 << QList<int> { 2, 3 } << false << "歌曲a";
        QTest::newRow("单曲循环: the next, not again") << Transport::RepeatOne << 0 << QList<int> { 0 } << false
                                                      << "歌曲b";
        QTest::newRow("顺序播放: the next plays") << Transport::Sequential << 1 << QList<int> { 0, 1 } << false
                                                  << "歌曲c";
        QTest::newRow("顺序播放: nothing after the last") << Transport::Sequential << 2 << QList<int> { 2, 3 } << false
                                                          << "";
        QTest::newRow("every song") << Transport::Loop << 2 << QList<int> { 3, 2, 1, 0 } << false << "";
        QTest::newRow("paused: the next waits paused") << Transport::Loop << 1 << QList<int> { 1 } << true << "歌曲c";
    }

    void removingThePlayingSong()
    {
        QFETCH(Transport::PlayMode, mode);
        QFETCH(int, start);
        QFETCH(QList<int>, rows);
        QFETCH(bool, paused);
        QFETCH(QString, then);
        QString left;
        {
            PlaylistManager manager;
            manager.transport()->setPlayMode(mode);
            QVERIFY(queueAndPlay(manager, QStringLiteral("abcd"), start));
            if (paused) {
                manager.playstop();
                QTRY_VERIFY(!isPlaying(manager) && manager.isPaused());
            }
            manager.removeSongs(rows);
            QCOMPARE(manager.playlistcount(), 4 - int(rows.size()));
            QTRY_COMPARE(manager.currentTitle(), then);
            if (then.isEmpty()) {
                QCOMPARE(manager.currentIndex(), -1);
                QVERIFY(manager.isPaused());
                QTRY_VERIFY(!isPlaying(manager));
                QVERIFY(!playerOf(manager)->hasSource());
            } else if (paused) {
                QTRY_VERIFY(isLoadedAndPaused(playerOf(manager)));
                QVERIFY(manager.isPaused());
            } else {
                QTRY_VERIFY(isPlaying(manager));
                QVERIFY(!manager.isPaused());
            }
            left = orderOf(manager);
        }
        PlaylistManager restarted;
        QCOMPARE(orderOf(restarted), left);
        QCOMPARE(restarted.currentTitle(), then);
    }

    // A song dragged elsewhere in the queue: the song that plays goes on playing as the current song, wherever it
    // or the others move, 下一首 follows the new order, and the order is there after a restart.
    void movedSongsKeepTheCurrentSong()
    {
        {
            PlaylistManager manager;
            QVERIFY(queueAndPlay(manager, QStringLiteral("abcd"), 1));
            QSignalSpy indexChanged(&manager, &PlaylistManager::currentIndexChanged);
            QSignalSpy songChanged(&manager, &PlaylistManager::currentSongChanged);
            QSignalSpy loaded(playerOf(manager), &PlaybackEngine::loaded);
            manager.moveSong(1, 3); // a c d b
            QCOMPARE(manager.currentIndex(), 3);
            QCOMPARE(indexChanged.count(), 1);
            manager.moveSong(0, 2); // c d a b
            QCOMPARE(manager.currentIndex(), 3);
            QCOMPARE(indexChanged.count(), 1);
            manager.moveSong(3, 0); // b c d a
            QCOMPARE(manager.currentIndex(), 0);
            QCOMPARE(orderOf(manager), QStringLiteral("bcda"));
            QCOMPARE(manager.currentTitle(), QStringLiteral("歌曲b"));
            QVERIFY(isPlaying(manager));
            QVERIFY(songChanged.isEmpty());
            QVERIFY(loaded.isEmpty()); // the song was never loaded again
            manager.moveSong(0, 9);
            manager.moveSong(-1, 0);
            QCOMPARE(orderOf(manager), QStringLiteral("bcda"));
            manager.transport()->next();
            QTRY_COMPARE(manager.currentTitle(), QStringLiteral("歌曲c"));
            manager.moveSong(1, 2); // b d c a
        }
        PlaylistManager restarted;
        QCOMPARE(orderOf(restarted), QStringLiteral("bdca"));
        QCOMPARE(restarted.currentIndex(), 2);
        QCOMPARE(restarted.currentTitle(), QStringLiteral("歌曲c"));
    }

    // In a room the user's own queue is edited on the side: the room's song plays on untouched.
    void editsInARoomLeaveTheRoomsSong()
    {
        PlaylistManager manager;
        QVERIFY(queueAndPlay(manager, QStringLiteral("abcd"), 1));
        manager.changeplaylisttype(PlaylistManager::TOGETHER);
        QSignalSpy indexChanged(&manager, &PlaylistManager::currentIndexChanged);
        QSignalSpy loaded(playerOf(manager), &PlaybackEngine::loaded);
        manager.moveSong(1, 3); // a c d b
        QCOMPARE(manager.localQueue()->currentRow(), 3);
        manager.removeSongs({ 0, 3 });
        QCOMPARE(orderOf(manager), QStringLiteral("cd"));
        QCOMPARE(manager.localQueue()->currentRow(), -1);
        QVERIFY(indexChanged.isEmpty());
        QVERIFY(loaded.isEmpty());
        manager.changeplaylisttype(PlaylistManager::NORMAL);
        QCOMPARE(manager.playlistcount(), 2);
    }

    // In a room the room's order holds: the user's mode stays as it is, cannot be changed there, and the room's
    // queue goes round.
    void roomDecides()
    {
        PlaylistManager manager;
        Transport &transport = *manager.transport();
        transport.setPlayMode(Transport::Sequential);
        QVERIFY(transport.canChangePlayMode());
        manager.changeplaylisttype(PlaylistManager::TOGETHER);
        QVERIFY(!transport.canChangePlayMode());
        QSignalSpy modeChanged(&transport, &Transport::playModeChanged);
        transport.cyclePlayMode();
        transport.setPlayMode(Transport::Shuffle);
        QVERIFY(modeChanged.isEmpty());
        QCOMPARE(transport.playMode(), Transport::Sequential);
        QCOMPARE(manager.roomQueue()->playMode(), PlayOrder::Mode::Loop);
        manager.changeplaylisttype(PlaylistManager::NORMAL);
        QVERIFY(transport.canChangePlayMode());
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestPlayModes)
#include "tst_playmodes.moc"
