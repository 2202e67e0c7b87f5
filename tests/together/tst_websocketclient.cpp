// The room client with real playback against a staged room server on loopback: the join sequence, how the room's
// song information moves the player (paused rooms, re-sent information, seeks, late answers, broken audio), member
// URLs, the add notice, what the player remembers of the room's songs, and leaving.
#include "playbacktesting.h"
#include "interfacetranslation.h"
#include "testmusicservice.h"
#include "logcapture.h"
#include "testroomserver.h"
#include "playback/roomlink.h"
#include "player/playbackengine.h"
#include "together/roomprotocol.h"
#include "together/websocketclient.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace PlaybackTesting;

namespace {

// Length of the generated songs in milliseconds. songInfo announces the same length as "0:12", so
// a room fraction of 0.5 means 6000 ms, and the position checks accept anything from songMs / 2 -
// 500 = 5500 on.
constexpr int songMs = 12000;

// Builds the song description the room sends. The fraction is the played share of the song from 0
// to 1, playing is 1 or 0. An empty url makes the client ask the music service for one. The title
// ends in the hash, so a test can tell from currentTitle() which room song is current.
QJsonObject songInfo(const QString &hash, const QString &url, double fraction, int playing)
{
    return {
        { QStringLiteral("songhash"), hash },
        { QStringLiteral("song_url"), url },
        { QStringLiteral("songname"), QStringLiteral("房间歌曲") + hash },
        { QStringLiteral("singername"), QStringLiteral("歌手") },
        { QStringLiteral("cover_url"), QString() },
        { QStringLiteral("album_name"), QStringLiteral("专辑") },
        { QStringLiteral("duration"), QStringLiteral("0:12") },
        { QStringLiteral("played_percent"), fraction },
        { QStringLiteral("is_playing"), playing },
    };
}

// Wraps a song for the messages that carry it under "data". Messages with a list or "song_info" at
// the top level are put together in the tests themselves.
QJsonObject message(int action, const QJsonObject &data)
{
    return { { QStringLiteral("action"), action }, { QStringLiteral("data"), data } };
}

} // namespace

// Each test pushes messages through the staged room and reads the result from the manager or its
// player. What should happen is polled with a timeout; what must not happen gets a fixed wait
// first, long enough for the unwanted effect to show.
class TestWebSocketClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the room has to listen before its host is known, and the host has to be
    // in the environment before the client exists, so that the client finds this server whenever
    // it reads the variable.
    void init()
    {
        m_service.reset();
        m_room = std::make_unique<TestRoomServer>();
        QVERIFY(m_room->listen());
        qputenv("KORVEL_ROOM_SERVER", m_room->host().toUtf8());
        m_manager = std::make_unique<PlaylistManager>();
        m_client = std::make_unique<WebSocketClient>(nullptr);
        // The tests speak to the client through the room but check the manager, so the two have to
        // be tied together before the first connection.
        RoomLink::attach(*m_manager, *m_client);
        // Only "a" and "b" have audio by default. Other hashes, such as "missing" or "gone", stay
        // without any unless a test adds it.
        for (const char *hash : { "a", "b" })
            m_service.addStreamedSong(QString::fromLatin1(hash), TestAudio::melodyWav(songMs));
    }

    // Takes things down against the order of creation: the client first, while the manager it is
    // attached to and the server it talks to still exist.
    void cleanup()
    {
        m_client.reset();
        m_manager.reset();
        m_room.reset();
    }

    void joinAsksForListMembersAndSongAfterAPause()
    {
        queueSong(*m_manager, QStringLiteral("n1"));
        // Stays at -1 if the connected signal never comes. The check below asks for connectedAt >=
        // 0 separately, because subtracting -1 would only make the wait look one millisecond
        // longer and could pass.
        qint64 connectedAt = -1;
        // The stamp is read from the room's clock because it is later subtracted from the arrival
        // time that the room noted for the first request.
        connect(m_client.get(), &WebSocketClient::connectionStatusChanged, this, [&](bool connected) {
            if (connected)
                connectedAt = m_room->elapsedMs();
        });
        QVERIFY(join());
        QCOMPARE(m_manager->getplaylist_type(), PlaylistManager::TOGETHER);
        // No row of the together queue is the room's song yet.
        QCOMPARE(m_manager->currentIndex(), -1);
        // Compares the whole list in order, so an extra, missing or swapped request fails as well.
        QTRY_COMPARE(m_room->actions(), (QList<int> { 208, 212, 200 }));
        QVERIFY(m_room->received().first().message.value(QStringLiteral("userid")) == QStringLiteral("u1"));
        // The requests wait for the join delay after the link came up; a coarse timer may fire up to 5 % early, and
        // the two stamps, each cut to whole milliseconds, may lose one more between them (94 was seen under load).
        const qint64 waited = m_room->received().first().atMs - connectedAt;
        // For a delay of 100 ms the bound is 100 * 95 / 100 - 1 = 94. Multiplying before dividing
        // keeps the integer division from cutting the 95 % down to zero.
        QVERIFY2(connectedAt >= 0 && waited >= WebSocketClient::joinDelayMs * 95 / 100 - 1,
            qPrintable(QString::number(waited)));
    }

    void aJoinerOfAPausedRoomWaitsAtTheRoomsPosition()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0.5, 0)));
        // A known duration shows that the media has loaded; a fraction can be turned into a
        // position only from then on.
        QTRY_VERIFY(playerOf(*m_manager)->duration() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() >= songMs / 2 - 500, 5000);
        // Gives a player that wrongly starts after the seek time to do so before the pause is
        // checked.
        QTest::qWait(800);
        QVERIFY(m_manager->isPaused());
        QVERIFY(!isPlaying(*m_manager));
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲a"));
        // The room resumes: it plays on from there.
        m_room->send(message(RoomProtocol::SongChanged, songInfo("a", m_service.streamUrl("a"), 0.5, 1)));
        QTRY_VERIFY(isPlaying(*m_manager));
        QVERIFY(!m_manager->isPaused());
    }

    // Joining a paused room, the member never plays on the way to the room's position, not even for a moment: the play
    // button shows paused throughout and the output never starts, whether the song streams or a cached copy of a
    // song the room listed before is opened.
    void aJoinerOfAPausedRoomNeverPlaysOnTheWay_data()
    {
        QTest::addColumn<bool>("cachedCopy");
        // The two rows cover both ways a room song is opened: from the room's URL and from a local
        // file.
        QTest::newRow("streamed") << false;
        QTest::newRow("cached copy of a listed song") << true;
    }

    void aJoinerOfAPausedRoomNeverPlaysOnTheWay()
    {
        QFETCH(bool, cachedCopy);
        if (cachedCopy) {
            SongInfo song;
            // Title and singer have to equal those that songInfo("a", ...) sends, since they are
            // all that ties the copy to the room's song.
            song.title = QStringLiteral("房间歌曲a");
            song.singername = QStringLiteral("歌手");
            QVERIFY(writeCachedCopy(song, songMs));
        }
        QVERIFY(join());
        // The list has to be in the manager before the song is announced. A song that was not
        // listed before is streamed even if a copy exists, and the row would then test the wrong
        // path.
        if (cachedCopy) {
            m_room->send({ { QStringLiteral("action"), RoomProtocol::SongList },
                { QStringLiteral("playlist"), QJsonArray { songInfo("a", m_service.streamUrl("a"), 0, 0) } } });
            QTRY_COMPARE(m_manager->togetherplaylist().size(), 1);
        }
        bool showedPlaying = false;
        // Hooked up before the song is sent, and once set the flag stays set. A short flip to
        // playing and back would slip between two polls of isPaused(), but not past this signal.
        connect(m_manager.get(), &PlaylistManager::isPausedChanged, this,
            [&] { showedPlaying = showedPlaying || !m_manager->isPaused(); });
        QSignalSpy outputStarts(playerOf(*m_manager), &PlaybackEngine::outputStarted);
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0.5, 0)));
        // All conditions are read in one poll: loaded and paused, within 500 ms of 6000 on either
        // side, and no seek under way. A position that is only passed through during a seek
        // therefore does not end the wait.
        QTRY_VERIFY_WITH_TIMEOUT(isLoadedAndPaused(playerOf(*m_manager))
                && std::abs(playerOf(*m_manager)->position() - songMs / 2) <= 500 && !playerOf(*m_manager)->isSeeking(),
            5000);
        // Confirms that the row took the path it is named after; without this, a cached row that
        // streamed would pass unnoticed.
        QCOMPARE(playerOf(*m_manager)->source().isLocalFile(), cachedCopy);
        QVERIFY(!showedPlaying);
        QVERIFY(outputStarts.isEmpty());
        QVERIFY(!playerOf(*m_manager)->wantsToPlay());
        QVERIFY(m_manager->isPaused());
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲a"));
    }

    // The fraction 0.01 stands for 120 ms while the player is already past 1500. The gap of about
    // 1.4 s is ordinary lag of the room's information and must not pull the player back.
    void reSentInformationEarlyInASongDoesNotRestartIt()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() > 1500, 6000);
        // As after an add: the list with the song's information again, still early in the song.
        m_room->send({ { QStringLiteral("action"), RoomProtocol::SongListChanged },
            { QStringLiteral("song_info"), songInfo("a", m_service.streamUrl("a"), 0.01, 1) } });
        QTest::qWait(400);
        QVERIFY2(playerOf(*m_manager)->position() > 1500, "the song was started over");
        // A second request would mean the song was opened again, even if the player had found its
        // way back to the old position.
        QCOMPARE(m_service.streamRequests("a"), 1);
    }

    // Counterpart to the re-sent information: here the room says 0 while the member is past 3800
    // ms, and this gap has to be followed. Since the position was above 3800 before, a value below
    // 2000 can only come from going back.
    void aRoomThatStartedTheSongOverIsFollowed()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() > 3800, 8000);
        m_room->send(message(RoomProtocol::SongChanged, songInfo("a", m_service.streamUrl("a"), 0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() < 2000, 4000);
    }

    void aNewSongStartsAtTheRoomsPositionWhileAnotherIsLoaded()
    {
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0, 1)));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTest::qWait(300);
        m_room->send(message(RoomProtocol::SongChanged, songInfo("b", m_service.streamUrl("b"), 0.5, 1)));
        // Waits for the source first, so that the position read next belongs to "b" and not to the
        // song still loaded.
        QTRY_COMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl("b")));
        QTRY_VERIFY_WITH_TIMEOUT(playerOf(*m_manager)->position() >= songMs / 2 - 500, 5000);
        QVERIFY(isPlaying(*m_manager));
        // The room's songs are streamed: nothing of them lands in the cache directory.
        QTest::qWait(500);
        // Looks at the files directly in the cache directory. The wait before it leaves time for a
        // copy that would be written late.
        QCOMPARE(QDir(m_service.environment().cacheDir()).entryList(QDir::Files), QStringList());
    }

    void aSeekFractionBelongsToOneStart()
    {
        QVERIFY(join());
        // No URL from the room and none from the service: the start fails, and its fraction with it.
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("missing", QString(), 0.6, 1)));
        // Once the question for the URL is out, the short wait that follows lets the answer
        // without a URL arrive and the start fail before the next song is sent.
        QTRY_COMPARE(m_service.songUrlRequests(), 1);
        QTest::qWait(200);
        m_room->send(message(RoomProtocol::SongChanged, songInfo("b", m_service.streamUrl("b"), 0, 1)));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTest::qWait(800);
        // The failed song's 0.6 would put "b" at 7200 ms, while playing from the start for about
        // 800 ms stays well under 3000. The limit tells the two apart even on a slow machine.
        QVERIFY2(playerOf(*m_manager)->position() < 3000, "the failed song's fraction was applied to the next one");
    }

    void aLateUrlAnswerDoesNotReplaceTheRoomsNewerSong()
    {
        TestHttpResponse slow
            = TestHttpResponse::json(QStringLiteral("{\"url\":[\"%1\"]}").arg(m_service.streamUrl("a")).toUtf8());
        // The delay has to outlast the change to "b" but end within the 1800 ms wait below, so
        // that the late answer is in by the time the source is checked.
        slow.delayMs = 1200;
        m_service.setSongUrlAnswer(QStringLiteral("a"), slow);
        QVERIFY(join());
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", QString(), 0, 1)));
        // The question for "a" has to be under way before the room changes songs, otherwise no
        // late answer would exist to be ignored.
        QTRY_COMPARE(m_service.songUrlRequests(), 1);
        m_room->send(message(RoomProtocol::SongChanged, songInfo("b", m_service.streamUrl("b"), 0, 1)));
        QTRY_VERIFY(isPlaying(*m_manager));
        QTest::qWait(1800);
        QCOMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl("b")));
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲b"));
        // The source check sees only the final state; no request for "a" also rules out that it
        // was opened for a moment and then replaced.
        QCOMPARE(m_service.streamRequests("a"), 0);
    }

    void audioThatCannotPlayPausesAndAsksTheRoomAgain()
    {
        QVERIFY(join());
        // Lets the request made on joining arrive first, so that the second one counted below can
        // only come from the failed song.
        QTRY_COMPARE(m_room->count(200), 1);
        const QString url = m_service.streamUrl("nothing-here");
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("gone", url, 0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(m_room->count(200) == 2, 5000);
        QVERIFY(m_manager->isPaused());
        QCOMPARE(m_manager->getplaylist_type(), PlaylistManager::TOGETHER);
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲gone"));
        // The room's answer starts it again; a song that keeps failing is asked for a few times only.
        m_room->setResponder([&](const QJsonObject &request) {
            // Answers each request with the same broken song. This would go round without end if
            // the client did not count its retries across the restarts.
            if (request.value(QStringLiteral("action")).toInt() == 200)
                m_room->send(message(RoomProtocol::CurrentSong, songInfo("gone", url, 0, 1)));
        });
        // Capturing starts before the song is sent again, so the line about giving up cannot be
        // missed.
        LogCapture log;
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("gone", url, 0, 1)));
        // The 1 is the request made on joining. The retry already seen above counts towards the
        // limit too: with a limit of 3 the total would be 4, not 5.
        QTRY_COMPARE_WITH_TIMEOUT(m_room->count(200), 1 + RoomPlayback::maxSongRetries, 15000);
        // The room's last answer fails as well and the client gives up; a further request would have followed
        // one retry pause after that.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("一起听 - 当前歌曲无法播放，等待房间切歌")), 10000);
        QTest::qWait(2 * RoomPlayback::songRetryDelayMs);
        QCOMPARE(m_room->count(200), 1 + RoomPlayback::maxSongRetries);
        QVERIFY(m_manager->isPaused());
    }

    // The heart and the history keep the room's songs too; neither they nor a lyric shift tell the room anything.
    void songsHeardInTheRoomAreRememberedHereOnly()
    {
        QVERIFY(join());
        // The join requests have to be complete here, because the same list is compared again
        // after the heart and the lyric shift to show that nothing was added.
        QTRY_COMPARE(m_room->actions(), (QList<int> { 208, 212, 200 }));
        // A quarter of the song left: it is heard by playing to its end.
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0.75, 1)));
        QTRY_COMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲a"));
        QTRY_VERIFY(isPlaying(*m_manager));
        QVERIFY(m_manager->toggleCurrentFavourite());
        m_manager->shiftLyric(1);
        // A message to the room would take a moment to arrive; comparing at once could pass too
        // early.
        QTest::qWait(300);
        QCOMPARE(m_room->actions(), (QList<int> { 208, 212, 200 }));
        QCOMPARE(m_manager->favourites()->hashes(), QStringList({ "a" }));
        QCOMPARE(m_manager->lyricOffset(), 500);
        // Polled because the song still has to play out. From 0.75 of 12000 ms about 3000 ms are
        // left, so a timeout of a whole song length leaves ample room.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->history()->hashes(), QStringList({ "a" }), songMs);
        QCOMPARE(m_manager->history()->list().first().title, QStringLiteral("房间歌曲a"));
        QCOMPARE(m_manager->favourites()->list().first().album_name, QStringLiteral("专辑"));
    }

    // "page" is listed first and the playable "a" second, so a player that moved on by itself, as
    // in a normal queue, would show up as a stream request for "a" and an index of 1.
    void aRoomSongThatIsNoAudioIsNotSkippedLocally()
    {
        // The bytes arrive, but they are a web page: the player itself reports the error.
        m_service.addStreamedSong(QStringLiteral("page"), QByteArray("<html><body>502 Bad Gateway</body></html>"));
        QVERIFY(join());
        QTRY_COMPARE(m_room->count(200), 1);
        m_room->send({ { QStringLiteral("action"), RoomProtocol::SongList },
            { QStringLiteral("playlist"),
                QJsonArray { QJsonObject { { QStringLiteral("songhash"), QStringLiteral("page") } },
                    QJsonObject { { QStringLiteral("songhash"), QStringLiteral("a") } } } } });
        QTRY_COMPARE(m_manager->togetherplaylist().size(), 2);
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("page", m_service.streamUrl("page"), 0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(m_room->count(200) == 2, 5000);
        QTest::qWait(1500);
        // Nothing of the room's next song plays here: this member waits for the room.
        QCOMPARE(m_service.streamRequests("a"), 0);
        QVERIFY(m_manager->isPaused());
        QCOMPARE(m_manager->currentIndex(), 0);
    }

    void urlsFromOtherMembersMustBeWebAddresses()
    {
        QVERIFY(join());
        // Apart from its two file addresses this is an ordinary playing song, so the client has to
        // drop single fields and still start the song.
        QJsonObject hostile = songInfo("a", QStringLiteral("file:///etc/passwd"), 0, 1);
        hostile.insert(QStringLiteral("cover_url"), QStringLiteral("file:///home/user/secret.png"));
        m_room->send({ { QStringLiteral("action"), RoomProtocol::SongList },
            { QStringLiteral("playlist"),
                QJsonArray { QJsonObject { { QStringLiteral("songhash"), QStringLiteral("a") },
                    { QStringLiteral("songname"), QStringLiteral("A") },
                    { QStringLiteral("cover_url"), QStringLiteral("javascript:alert(1)") },
                    { QStringLiteral("added_by_avatar"), QStringLiteral("file:///etc/shadow") } } } } });
        QTRY_COMPARE(m_manager->togetherplaylist().size(), 1);
        // A refused address leaves an empty field; the entry itself stays in the list, as the size
        // of 1 shows.
        QCOMPARE(m_manager->togetherplaylist().first().union_cover, QString());
        QCOMPARE(m_manager->togetherplaylist().first().added_by_avatar, QString());
        m_room->send(message(RoomProtocol::CurrentSong, hostile));
        // The file URL is dropped; the song's URL comes from the music service instead.
        QTRY_COMPARE(playerOf(*m_manager)->source(), QUrl(m_service.streamUrl("a")));
        QCOMPARE(m_manager->union_cover(), QString());

        QSignalSpy members(m_client.get(), &WebSocketClient::clientListUpdated);
        m_room->send({ { QStringLiteral("action"), RoomProtocol::MemberList },
            { QStringLiteral("client_list"),
                QJsonArray { QJsonObject { { QStringLiteral("userId"), QStringLiteral("x") },
                                 { QStringLiteral("avatar_url"), QStringLiteral("file:///etc/shadow") } },
                    QJsonObject { { QStringLiteral("userId"), QStringLiteral("y") },
                        { QStringLiteral("avatar_url"), QStringLiteral("https://a.example/y.png") } } } } });
        QVERIFY(members.wait(2000));
        const QJsonArray listed = members.first().first().toJsonObject().value(QStringLiteral("client_list")).toArray();
        // The filter works per member: the first one loses the avatar but remains in the list, the
        // second keeps its https address unchanged.
        QCOMPARE(listed.at(0).toObject().value(QStringLiteral("avatar_url")).toString(), QString());
        QCOMPARE(listed.at(1).toObject().value(QStringLiteral("avatar_url")).toString(),
            QStringLiteral("https://a.example/y.png"));
    }

    void theAddNoticeEndsWithoutAnAnswer()
    {
        QVERIFY(join());
        // Shorter than the real ten seconds: the room never answers either way.
        m_client->setAddNoticeTimeout(500);
        QSignalSpy notices(m_client.get(), &WebSocketClient::serverNotice);
        m_client->addSongToTogether(QStringLiteral("歌"), QStringLiteral("a"), QStringLiteral("手"),
            QStringLiteral("专辑"), QStringLiteral("0:12"), QString());
        // Checked without waiting: the loading notice has to be emitted before addSongToTogether
        // returns. The second argument of a notice is its kind, the first its text.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("loading"));
        QVERIFY(notices.wait(5000));
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("error"));

        // A link that drops while an add waits ends it at once.
        m_client->addSongToTogether(QStringLiteral("歌"), QStringLiteral("b"), QStringLiteral("手"),
            QStringLiteral("专辑"), QStringLiteral("0:12"), QString());
        // Removes the loading notice of the second add, which is already recorded at this point,
        // so the count of 1 below stands for the ending alone.
        notices.clear();
        m_room->dropAll();
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("error"));
    }

    // The two notices of an add as the user of either interface reads them: "adding", then how it ended. The room's
    // own refusal is its own text.
    void addNoticesAsShown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        // One way an add can end, with the kind of the final notice and its text in both
        // languages.
        struct Ending
        {
            const char *name, *mode, *chinese, *english;
        };
        // The refusal has the same text in both columns because it is the room's own message and
        // is shown as received.
        const Ending endings[] = {
            { "taken", "success", "已添加到一起听", "Added to the room" },
            { "refused", "error", "房间里的歌已经够多了", "房间里的歌已经够多了" },
            { "unanswered", "error", "添加到一起听超时，请稍后重试", "Adding to the room timed out; try again later" },
            { "dropped", "error", "连接已断开，歌曲未能添加", "Connection lost; the song was not added" },
        };
        for (const Ending &ending : endings)
            addRowPerLanguage(ending.name, ending.chinese, ending.english,
                [&ending](QTestData &row, const QString &language, const QString &shown) {
                    // The values have to go in the order in which the columns were added:
                    // language, ending, loading, mode, text.
                    row << language << ending.name
                        << (language == QLatin1String("en") ? "Adding to the room..." : "正在添加到一起听...")
                        << ending.mode << shown;
                });
    }

    void addNoticesAsShown()
    {
        QFETCH(QString, language);
        QFETCH(QString, ending);
        QFETCH(QString, loading);
        QFETCH(QString, mode);
        QFETCH(QString, text);
        // Set up before the client produces any text, and kept as a local so that the language
        // holds until the test ends.
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        QVERIFY(join());
        // Only the unanswered case may run into the timeout. The others get ten seconds, longer
        // than the 5000 ms allowed for the second notice, so the timeout text cannot stand in for
        // the expected one.
        m_client->setAddNoticeTimeout(ending == QLatin1String("unanswered") ? 500 : 10000);
        m_room->setResponder([&](const QJsonObject &request) {
            if (request.value(QStringLiteral("action")).toInt() != RoomProtocol::AddSong)
                return;
            // Success has no reply of its own: a changed list counts as the answer to a waiting
            // add, even an empty one. A refusal comes back under the action of the request. The
            // other two endings send nothing.
            if (ending == QLatin1String("taken"))
                m_room->send({ { QStringLiteral("action"), RoomProtocol::SongListChanged },
                    { QStringLiteral("playlist"), QJsonArray() } });
            else if (ending == QLatin1String("refused"))
                m_room->send({ { QStringLiteral("action"), RoomProtocol::AddSong },
                    { QStringLiteral("status"), QStringLiteral("error") }, { QStringLiteral("message"), text } });
        });
        QSignalSpy notices(m_client.get(), &WebSocketClient::serverNotice);
        m_client->addSongToTogether(QStringLiteral("歌"), QStringLiteral("a"), QStringLiteral("手"),
            QStringLiteral("专辑"), QStringLiteral("0:12"), QString());
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0), (QVariantList { loading, QStringLiteral("loading") }));
        if (ending == QLatin1String("dropped")) {
            // The room must have received the add before the link is cut; this way the song is
            // lost while waiting for its answer and not before it was sent.
            QTRY_COMPARE(m_room->count(RoomProtocol::AddSong), 1);
            m_room->dropAll();
        }
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 2, 5000);
        QCOMPARE(notices.at(1), (QVariantList { text, mode }));
    }

    void leavingRestoresTheNormalSongPausedWithoutRetry()
    {
        queueSong(*m_manager, QStringLiteral("n1"));
        queueSong(*m_manager, QStringLiteral("n2"));
        // Gives "n2" local audio, as the music service streams only "a" and "b" here.
        QVERIFY(writeCachedSong(*m_manager, 1, 3000));
        m_manager->playSongbyindex(1);
        QTRY_VERIFY(isPlaying(*m_manager));
        QVERIFY(join());
        QCOMPARE(m_manager->currentIndex(), -1);
        m_room->send(message(RoomProtocol::CurrentSong, songInfo("a", m_service.streamUrl("a"), 0, 1)));
        QTRY_COMPARE(m_manager->currentTitle(), QStringLiteral("房间歌曲a"));
        // Both spies start after the join, so they record only what leaving causes.
        QSignalSpy states(m_client.get(), &WebSocketClient::connectionStateChanged);
        QSignalSpy failed(m_client.get(), &WebSocketClient::connectFail);
        m_client->disconnectFromServer();
        // These checks do not wait: leaving has to switch the queue back before the call returns.
        // The normal song comes back paused although it was playing before the join.
        QCOMPARE(m_manager->getplaylist_type(), PlaylistManager::NORMAL);
        QCOMPARE(m_manager->currentIndex(), 1);
        QCOMPARE(m_manager->currentTitle(), QStringLiteral("歌曲n2"));
        QVERIFY(m_manager->isPaused());
        QVERIFY(m_client->messages().isEmpty());
        // Long enough for an unwanted reconnect to begin. The single state change counted next is
        // the disconnect itself.
        QTest::qWait(2500);
        QCOMPARE(states.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!isPlaying(*m_manager));
    }

    // An explicit leave turns off reconnecting for the room that was left, and setUrl has to turn
    // it on again for the next one, or the dropped link would stay down.
    void aLaterRoomIsRetriedAfterAnExplicitLeave()
    {
        QVERIFY(join());
        m_client->disconnectFromServer();
        m_client->setUrl(QStringLiteral("r2"), QStringLiteral("u1"));
        QTRY_VERIFY(m_client->isConnected());
        QCOMPARE(m_room->lastRequestUrl().query(), QStringLiteral("userid=u1&roomid=r2&nickname=&avatar="));
        QSignalSpy states(m_client.get(), &WebSocketClient::connectionStateChanged);
        m_room->dropAll();
        // Searches the recorded states instead of polling isConnected(): right after the drop that
        // may still be true, and a quick reconnect could pass between two polls.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &arguments : states) {
                    if (arguments.first().toInt() == WebSocketClient::Reconnecting)
                        return true;
                }
                return false;
            },
            4000));
        QTRY_VERIFY_WITH_TIMEOUT(m_client->isConnected(), 4000);
    }

    void namesWithQueryCharactersReachTheServerIntact()
    {
        // The names hold characters with a meaning in a URL: & and = separate query items, #
        // starts the fragment, and + is often read as a space. Left unencoded, the room name would
        // already end at "a".
        QVERIFY(join(QStringLiteral("a&b=c+d #房"), QStringLiteral("u+1")));
        const QUrlQuery query(m_room->lastRequestUrl());
        QCOMPARE(query.queryItemValue(QStringLiteral("roomid"), QUrl::FullyDecoded), QStringLiteral("a&b=c+d #房"));
        QCOMPARE(query.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded), QStringLiteral("u+1"));
    }

private:
    // Starts a connection and waits up to five seconds for the link, returning false if it does
    // not come up. The join requests follow only after the join delay, so a test that counts
    // requests has to wait for them itself.
    bool join(const QString &room = QStringLiteral("r1"), const QString &user = QStringLiteral("u1"))
    {
        m_client->setUrl(room, user);
        return QTest::qWaitFor([this] { return m_client->isConnected(); }, 5000);
    }

    // Kept for the whole run and reset in init, while the three objects below are made anew for
    // each test.
    TestMusicService m_service;
    std::unique_ptr<TestRoomServer> m_room;
    std::unique_ptr<PlaylistManager> m_manager;
    std::unique_ptr<WebSocketClient> m_client;
};

QTEST_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
