// The room client following a room that sends its play clock, with real playback against a staged room server on
// loopback: the clock offset over a lopsided link, drift made up by a seek and by speed, starts announced ahead, a
// paused room held at its position, overtaken states dropped; and a room server without the clock, whose 3 s rule
// stays as it was.
#include "playbacktesting.h"
#include "testmusicservice.h"
#include "testroomserver.h"
#include "together/roomprotocol.h"
#include "playback/roomlink.h"
#include "together/websocketclient.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QTest>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 40000;

QJsonObject songInfo(const QString &url, double fraction, int playing)
{
    return {
        { QStringLiteral("songhash"), QStringLiteral("a") },
        { QStringLiteral("song_url"), url },
        { QStringLiteral("songname"), QStringLiteral("房间歌曲") },
        { QStringLiteral("singername"), QStringLiteral("歌手") },
        { QStringLiteral("cover_url"), QString() },
        { QStringLiteral("album_name"), QStringLiteral("专辑") },
        { QStringLiteral("duration"), QStringLiteral("0:40") },
        { QStringLiteral("played_percent"), fraction },
        { QStringLiteral("is_playing"), playing },
    };
}

// The same with the room's clock, as a newer server sends it; the server's clock is aheadMs ahead of ours (behind:
// as if the message had spent that long on its way).
QJsonObject timedSongInfo(const QString &url, qint64 positionMs, int playing, qint64 seq, qint64 aheadMs = 0)
{
    QJsonObject info = songInfo(url, double(positionMs) / songMs, playing);
    info.insert(QStringLiteral("position_ms"), positionMs);
    info.insert(QStringLiteral("server_time_ms"), QDateTime::currentMSecsSinceEpoch() + aheadMs);
    info.insert(QStringLiteral("duration_ms"), songMs);
    info.insert(QStringLiteral("seq"), seq);
    return info;
}

QJsonObject message(int action, const QJsonObject &data)
{
    return { { QStringLiteral("action"), action }, { QStringLiteral("data"), data } };
}

int heartbeats(const TestRoomServer &room)
{
    int count = 0;
    for (const TestRoomServer::Received &received : room.received())
        count += received.message.value(QStringLiteral("type")) == QStringLiteral("heartbeat");
    return count;
}

} // namespace

class TestRoomClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_room = std::make_unique<TestRoomServer>();
        QVERIFY(m_room->listen());
        qputenv("KORVEL_ROOM_SERVER", m_room->host().toUtf8());
        m_manager = std::make_unique<PlaylistManager>();
        m_client = std::make_unique<WebSocketClient>(nullptr);
        RoomLink::attach(*m_manager, *m_client);
        m_service.addStreamedSong(QStringLiteral("a"), TestAudio::melodyWav(songMs));
    }

    void cleanup()
    {
        m_client.reset();
        m_manager.reset();
        m_room.reset();
    }

    // Answers come back late by varying amounts, as over a busy downlink; the way out is quick.
    void clockOffsetOfAServerAheadOverALopsidedLink()
    {
        m_room->setTimedHeartbeats(5000, { 180, 120, 150, 4, 90, 200, 60, 140 });
        QVERIFY(join());
        QElapsedTimer sinceStart;
        sinceStart.start();
        m_room->send(message(RoomProtocol::CurrentSong, timedSongInfo(m_service.streamUrl("a"), 0, 1, 1, 5000)));
        QTRY_VERIFY_WITH_TIMEOUT(heartbeats(*m_room) >= RoomPlayback::clockProbesAtStart, 5000);
        // The estimate settles on the server's lead once the answers are in. Which round trip it is taken from is
        // checked with injected times in tst_roomsync; here a clock that stayed ours would be 5 s off.
        QTRY_VERIFY2(playback()->hasClockEstimate() && std::abs(playback()->clockOffsetMs() - 5000) <= 100,
            qPrintable(QString::number(playback()->clockOffsetMs())));
        // The room position follows the server's clock, not ours: the song has played since it was sent.
        QVERIFY2(std::abs(playback()->expectedRoomPositionMs() - sinceStart.elapsed()) <= 1000,
            qPrintable(QString::number(playback()->expectedRoomPositionMs() - sinceStart.elapsed())));
    }

    // The room's clock jumps ahead of a member that was in step: far behind, the member seeks once and makes up the
    // rest by speed; a little behind, by speed alone. Either way it then stays within the tolerance without a seek.
    void aMemberBehindComesBack_data()
    {
        QTest::addColumn<qint64>("behindMs");
        QTest::addColumn<int>("seeks");
        QTest::newRow("400 ms behind: one seek, then speed") << qint64(400) << 1;
        QTest::newRow("60 ms behind: speed alone") << qint64(60) << 0;
    }

    void aMemberBehindComesBack()
    {
        QFETCH(qint64, behindMs);
        QFETCH(int, seeks);
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, timedSongInfo(m_service.streamUrl("a"), 2000, 1, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), 4000);
        QVERIFY2(settle(), qPrintable(QString::number(playback()->playerOffsetMs())));
        const int before = playback()->driftCorrections();
        const qint64 jumpedTo = playback()->expectedRoomPositionMs() + behindMs;
        QElapsedTimer sinceJump;
        sinceJump.start();
        m_room->send(message(RoomProtocol::Progress, timedSongInfo(QString(), jumpedTo, 1, 2)));
        // The jump has arrived once the room's position the member follows has moved on by it.
        QTRY_VERIFY(playback()->expectedRoomPositionMs() >= jumpedTo + sinceJump.elapsed() - behindMs / 2);
        double fastest = playback()->correctionRate();
        const bool back = QTest::qWaitFor(
            [&] {
                fastest = std::max(fastest, playback()->correctionRate());
                return offsetFromRoom() <= DriftCorrector::toleranceMs;
            },
            8000);
        QVERIFY2(back, qPrintable(QString::number(playback()->playerOffsetMs())));
        // A seek that took long on a busy machine lands far enough behind to take a second one.
        const int made = playback()->driftCorrections() - before;
        QVERIFY2(seeks == 0 ? made == 0 : made >= 1 && made <= 2, qPrintable(QString::number(made)));
        // A small drift is made up by playing faster, within the bound; a seek may land close enough to need none.
        QVERIFY2(fastest <= 1.0 + DriftCorrector::maxRateChange + 1e-9, qPrintable(QString::number(fastest)));
        if (seeks == 0)
            QVERIFY2(fastest > 1.0, qPrintable(QString::number(fastest)));
        QVERIFY2(settle(), qPrintable(QString::number(playback()->playerOffsetMs())));
        QCOMPARE(playback()->driftCorrections(), before + made);
        // The speed left 1.0 and came back to it, with the room's pitch filter in place all along: mpv swapped no
        // filter of its own in or out, which a listener would have heard (the next test shows it would be seen).
        QCOMPARE(playerOf(*m_manager)->speedFilterChanges(), 0);
    }

    // Speeds a little either side of 1.0 and back, as small corrections play them: left to mpv, its pitch filter goes
    // in and out at every crossing; kept, it stays.
    void speedsAroundOneAndThePitchFilter_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("changes");
        QTest::newRow("left to mpv: in and out each time") << false << 4;
        QTest::newRow("kept: never swapped") << true << 0;
    }

    void speedsAroundOneAndThePitchFilter()
    {
        QFETCH(bool, kept);
        QFETCH(int, changes);
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tst_roomclock_XXXXXX.wav"));
        QVERIFY(file.open());
        file.write(TestAudio::melodyWav(songMs));
        file.flush();
        PlaybackEngine engine;
        engine.setPitchFilterKept(kept);
        engine.playFile(file.fileName(), true);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying() && engine.position() > 200, 4000);
        for (const double rate : { 1.02, 1.0, 0.98, 1.0 }) {
            engine.setPlaybackRate(rate);
            // Played on at that speed for a while: mpv has rebuilt its chain for it if it was going to.
            const qint64 from = engine.position();
            QTRY_VERIFY_WITH_TIMEOUT(engine.position() >= from + 300, 3000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(engine.speedFilterChanges(), changes, 2000);
        QCOMPARE(engine.speedFilterChanges(), changes);
    }

    // Joining a room that plays: the member loads the song paused and starts with the room once it could play, so
    // that a song slow to arrive does not put it behind by the time it took (which it would then have to seek away).
    void aJoinerStartsWithThePlayingRoom_data()
    {
        QTest::addColumn<int>("answerDelayMs");
        QTest::newRow("song at hand") << 0;
        QTest::newRow("song slow to arrive") << 1200;
    }

    void aJoinerStartsWithThePlayingRoom()
    {
        QFETCH(int, answerDelayMs);
        TestHttpResponse slow;
        slow.delayMs = answerDelayMs;
        // A quarter of the usual rate: the song's bytes are well ahead of its sound even while they arrive.
        m_service.addStreamedSong(
            QStringLiteral("slow"), TestAudio::melodyWav(songMs, TestAudio::sampleRate / 4), slow);
        QVERIFY(join());
        QElapsedTimer sinceSent;
        sinceSent.start();
        m_room->send(message(RoomProtocol::CurrentSong, timedSongInfo(m_service.streamUrl("slow"), 8000, 1, 1)));
        PlaybackEngine *player = playerOf(*m_manager);
        QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 5000);
        if (answerDelayMs > 0)
            QVERIFY2(sinceSent.elapsed() >= answerDelayMs, qPrintable(QString::number(sinceSent.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), 3000);
        // Where it started is where the room was: on from the room's position, not from where it stood on arrival.
        QVERIFY2(player->position() >= 8000 + sinceSent.elapsed() - 200,
            qPrintable(QString::number(player->position() - 8000 - sinceSent.elapsed())));
        // A freshly opened output can stand still for a moment before its sound moves, which the correction then
        // makes up; in step it is all the same.
        QVERIFY2(settle(), qPrintable(QString::number(playback()->playerOffsetMs())));
    }

    void aPausedRoomHoldsItsPositionAndOvertakenStatesAreDropped()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, timedSongInfo(m_service.streamUrl("a"), 3000, 1, 5)));
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager), 4000);
        m_room->send(message(RoomProtocol::SongChanged, timedSongInfo(m_service.streamUrl("a"), 6000, 0, 6)));
        QTRY_VERIFY(!isPlaying(*m_manager));
        QTRY_VERIFY(std::abs(playerOf(*m_manager)->position() - 6000) <= 50);
        // A state sent before the pause arrives late: still paused, still there.
        m_room->send(message(RoomProtocol::Progress, timedSongInfo(QString(), 5000, 1, 5)));
        QTest::qWait(500);
        QVERIFY(!isPlaying(*m_manager));
        QVERIFY(std::abs(playerOf(*m_manager)->position() - 6000) <= 50);
        // The resume spent 80 ms on its way, less than a playing member is corrected for.
        m_room->send(message(RoomProtocol::SongChanged, timedSongInfo(m_service.streamUrl("a"), 6000, 1, 7, -80)));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTRY_VERIFY_WITH_TIMEOUT(offsetFromRoom() <= 100, 1500);
    }

    // A start the room announces for a server time: ahead, the member waits at the room's position and plays then,
    // not when the song has arrived; already past, it plays at once from where the room has got to since.
    void anAnnouncedStartPlaysThen_data()
    {
        QTest::addColumn<qint64>("startsInMs");
        QTest::newRow("ahead") << qint64(2500);
        QTest::newRow("already past") << qint64(-2000);
    }

    void anAnnouncedStartPlaysThen()
    {
        QFETCH(qint64, startsInMs);
        constexpr qint64 positionMs = 5000;
        QVERIFY(join());
        QJsonObject info = timedSongInfo(m_service.streamUrl("a"), positionMs, 1, 1);
        const qint64 playAt = QDateTime::currentMSecsSinceEpoch() + startsInMs;
        info.insert(QStringLiteral("play_at_ms"), playAt);
        m_room->send(message(RoomProtocol::CurrentSong, info));
        PlaybackEngine *player = playerOf(*m_manager);
        qint64 startedAt = 0;
        if (startsInMs > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0 && std::abs(player->position() - positionMs) <= 50, 2000);
            QVERIFY2(QDateTime::currentMSecsSinceEpoch() < playAt - 100, "the song took too long to arrive");
            QVERIFY(!isPlaying(*m_manager));
            QVERIFY(m_manager->isPaused());
        }
        QTRY_VERIFY_WITH_TIMEOUT((startedAt = QDateTime::currentMSecsSinceEpoch(), isPlaying(*m_manager)), 4000);
        QVERIFY2(startedAt >= playAt - 50, qPrintable(QString::number(startedAt - playAt)));
        // From the start on the member is where the room is: the position, plus the time since the start.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(playback()->expectedRoomPositionMs() - (positionMs + QDateTime::currentMSecsSinceEpoch() - playAt))
                    <= 20
                && offsetFromRoom() <= 100,
            4000);
    }

    // A room server that sends no clock: only more than 3 s moves the player, and no extra heartbeats go out.
    void withoutTheClockOnlyThreeSecondsMoveThePlayer()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo(m_service.streamUrl("a"), 0.25, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(isPlaying(*m_manager) && playerOf(*m_manager)->position() >= 10000, 5000);
        QTest::qWait(300);
        // The room at 25 %, 10 s; the player 2 s ahead of it: left alone.
        const qint64 room = songMs / 4;
        playerOf(*m_manager)->seek(room + 2000);
        QTRY_VERIFY(playerOf(*m_manager)->position() >= room + 2000);
        m_room->send(message(RoomProtocol::Progress, songInfo(QString(), 0.25, 1)));
        QTest::qWait(1000);
        // Moved, it would be about at the room; a player that stalls for a moment after the seek is still well ahead.
        QVERIFY2(playerOf(*m_manager)->position() >= room + 1500, "moved for less than 3 s");
        // 4 s ahead: moved back to the room.
        playerOf(*m_manager)->seek(room + 4000);
        QTRY_VERIFY(playerOf(*m_manager)->position() >= room + 4000);
        m_room->send(message(RoomProtocol::Progress, songInfo(QString(), 0.25, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() < room + 1000, 2000);
        QCOMPARE(playback()->driftCorrections(), 0);
        QCOMPARE(heartbeats(*m_room), 0);
        QCOMPARE(playback()->expectedRoomPositionMs(), qint64(-1));
    }

private:
    bool join()
    {
        m_client->setUrl(QStringLiteral("r1"), QStringLiteral("u1"));
        return QTest::qWaitFor([this] { return m_client->isConnected(); }, 5000);
    }

    // In step with the room for a second on end, playing, without a seek meanwhile: within what keeps two members
    // within 40 ms of each other (the tolerance, with what one correction lets through before it ends).
    bool settle()
    {
        return QTest::qWaitFor(
            [this] {
                const int seeks = playback()->driftCorrections();
                for (int i = 0; i < 10; ++i) {
                    QTest::qWait(100);
                    if (!isPlaying(*m_manager) || offsetFromRoom() > 2 * DriftCorrector::toleranceMs)
                        return false;
                }
                return playback()->driftCorrections() == seeks;
            },
            30000);
    }

    RoomPlayback *playback() const { return m_manager->roomPlayback(); }

    // As the member sees it: the player's position against the room's.
    qint64 offsetFromRoom() const { return std::abs(playback()->playerOffsetMs()); }

    TestMusicService m_service;
    std::unique_ptr<TestRoomServer> m_room;
    std::unique_ptr<PlaylistManager> m_manager;
    std::unique_ptr<WebSocketClient> m_client;
};

QTEST_MAIN(TestRoomClock)
#include "tst_roomclock.moc"
