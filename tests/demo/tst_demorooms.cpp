// The room server with real WebSocket members: joining, the member list, the song list and its requests, the room's
// clock and progress broadcasts, chat, activity, leaving, the room list, and malformed input.
#include "arrival.h"
#include "demotestsupport.h"
#include "room.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

// Builds the parameters of an add request. The duration is a fixed text whatever the song;
// theRoomSendsItsClockInMilliseconds compares the room's length with the song's own and not with
// this one.
QJsonObject songParams(const DemoSong &song, const DemoCatalogue &catalogue)
{
    return {
        { QStringLiteral("songname"), song.title },
        { QStringLiteral("songhash"), song.hash },
        { QStringLiteral("singername"), catalogue.singerNames(song, QStringLiteral("、")) },
        { QStringLiteral("albumname"), catalogue.album(song).name },
        { QStringLiteral("duration"), QStringLiteral("0:45") },
        { QStringLiteral("coverurl"), QStringLiteral("http://127.0.0.1/cover.png") },
    };
}

QJsonObject hashParam(const QString &hash)
{
    return { { QStringLiteral("songhash"), hash } };
}

// The order of the list is kept, because the move and remove steps compare it exactly. A message
// without a playlist gives an empty list.
QStringList playlistHashes(const QJsonObject &message)
{
    QStringList hashes;
    for (const QJsonValue &entry : message.value(QStringLiteral("playlist")).toArray())
        hashes.append(entry.toObject().value(QStringLiteral("songhash")).toString());
    return hashes;
}

// The ids stay in the order in which the server lists the members, which
// joinSeesMembersAndActivity relies on.
QStringList memberIds(const QJsonObject &message)
{
    QStringList ids;
    for (const QJsonValue &entry : message.value(QStringLiteral("client_list")).toArray())
        ids.append(entry.toObject().value(QStringLiteral("userId")).toString());
    return ids;
}

// A message without data gives an empty object, whose members then read as empty strings and
// zeros.
QJsonObject data(const QJsonObject &message)
{
    return message.value(QStringLiteral("data")).toObject();
}

// The member left behind sees itself alone in the room, and the room still relays its chat.
bool theRoomGoesOnWithOnly(RoomMemberClient &bystander, const QString &userId)
{
    // Lists from the time before the other member was gone may still be waiting, so they are
    // passed over until one with a single member comes. Who that member is gets checked at the
    // end.
    const QStringList members = memberIds(
        bystander.takeUntil(RoomAction::membersChanged, [](const QJsonObject &m) { return memberIds(m).size() == 1; }));
    // The chat goes out after the member list has shrunk, so its relay shows that the room still
    // works once the other member is gone.
    bystander.send(RoomAction::chat, { { QStringLiteral("message"), QStringLiteral("still here") } });
    const QString relayed = data(bystander.take(RoomAction::chatRelay)).value(QStringLiteral("message")).toString();
    return members == QStringList { userId } && relayed == QStringLiteral("still here");
}

// The server sends the activities newest first, so the first entry is the latest. An empty list
// gives an empty string.
QString newestActivity(const QJsonObject &message)
{
    return message.value(QStringLiteral("actions"))
        .toArray()
        .first()
        .toObject()
        .value(QStringLiteral("message"))
        .toString();
}

// Asks over HTTP each time it is called, so the result is the list at that moment. An answer that
// is not a JSON array comes out as an empty one.
QJsonArray roomList(const DemoService &service)
{
    return QJsonDocument::fromJson(httpCall("GET", QUrl(service.origin() + QStringLiteral("/rooms"))).body).array();
}

// Sends a heartbeat with the timestamp 1 and gives the server's answer; empty when none came.
QJsonObject heartbeatAnswer(RoomMemberClient &member)
{
    // The spy reads the raw texts, because a heartbeat answer is told by its text and not by an
    // action code. It is set up before the heartbeat goes out, so that the answer cannot be
    // missed.
    QSignalSpy texts(&member.socket(), &QWebSocket::textMessageReceived);
    member.sendText(QStringLiteral("{\"type\":\"heartbeat\",\"timestamp\":1}"));
    QJsonObject ack;
    const bool answered = QTest::qWaitFor(
        [&]() {
            // Progress and other room messages may come in between, so all texts so far are
            // searched at each poll.
            for (const QList<QVariant> &arguments : texts) {
                if (arguments.first().toString().contains(QStringLiteral("heartbeat_ack")))
                    ack = QJsonDocument::fromJson(arguments.first().toString().toUtf8()).object();
            }
            return !ack.isEmpty();
        },
        5000);
    return answered ? ack : QJsonObject();
}

} // namespace

// Real WebSocket clients talk to one shared service, and the tests use room names of their own so
// that their messages and songs do not mix. Requests go out through a member's send, and the
// broadcasts and replies are picked from what each member received by action code. Tests that need
// other settings start a service of their own.
class TestDemoRooms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DemoServiceOptions options;
        // A short interval brings several progress messages in a fraction of a second; the tests
        // of the room's clock take three in a row.
        options.rooms.room.progressIntervalMs = 100;
        m_service = startDemoService(options);
    }

    void joinSeesMembersAndActivity()
    {
        RoomMemberClient alice;
        RoomMemberClient bob;
        QVERIFY(alice.join(*m_service, QStringLiteral("members"), QStringLiteral("1001"), QStringLiteral("Alice")));
        // Alice takes her own list before Bob joins, so the list with one member is certain to be
        // the first she sees.
        QCOMPARE(memberIds(alice.take(RoomAction::membersChanged)), QStringList { QStringLiteral("1001") });
        QVERIFY(bob.join(*m_service, QStringLiteral("members"), QStringLiteral("1002"), QStringLiteral("Bob")));
        // Waiting for a list of two skips any earlier one that shows Alice alone.
        const QJsonObject both = alice.takeUntil(
            RoomAction::membersChanged, [](const QJsonObject &m) { return memberIds(m).size() == 2; });
        QCOMPARE(memberIds(both), (QStringList { QStringLiteral("1001"), QStringLiteral("1002") }));
        const QJsonObject bobEntry = both.value(QStringLiteral("client_list")).toArray().at(1).toObject();
        QCOMPARE(bobEntry.value(QStringLiteral("nickname")).toString(), QStringLiteral("Bob"));
        QCOMPARE(bobEntry.value(QStringLiteral("avatar_url")).toString(),
            QStringLiteral("http://127.0.0.1/avatar/1002.png"));
        // Asking for the members gives the same list as the broadcast, under the code of the
        // request.
        bob.send(RoomAction::memberList);
        QCOMPARE(memberIds(bob.take(RoomAction::memberList)).size(), 2);
        // The newcomer gets the room's history, newest first.
        const QJsonArray history
            = bob.takeUntil(RoomAction::activity,
                     [](const QJsonObject &m) { return m.value(QStringLiteral("actions")).toArray().size() >= 2; })
                  .value(QStringLiteral("actions"))
                  .toArray();
        // Bob joined last, so his entry stands before Alice's although hers was made first.
        QCOMPARE(history.at(0).toObject().value(QStringLiteral("nickname")).toString(), QStringLiteral("Bob"));
        QCOMPARE(history.at(1).toObject().value(QStringLiteral("nickname")).toString(), QStringLiteral("Alice"));
        QCOMPARE(history.at(0).toObject().value(QStringLiteral("message")).toString(), QStringLiteral("加入了房间"));
        QVERIFY(history.at(0).toObject().value(QStringLiteral("time")).toDouble() > 0);
    }

    void songListRequests()
    {
        const QList<DemoSong> &songs = m_service->catalogue().songs();
        const DemoCatalogue &catalogue = m_service->catalogue();
        RoomMemberClient alice;
        RoomMemberClient bob;
        QVERIFY(alice.join(*m_service, QStringLiteral("songs"), QStringLiteral("2001"), QStringLiteral("Alice")));
        QVERIFY(bob.join(*m_service, QStringLiteral("songs"), QStringLiteral("2002"), QStringLiteral("Bob")));
        // Before any song is added the question is still answered, but without a data member. The
        // same question at the end of this test brings the song.
        bob.send(RoomAction::currentSong);
        QVERIFY(!bob.take(RoomAction::currentSong).contains(QStringLiteral("data")));

        // The first song added starts at once; everyone hears of it.
        alice.send(RoomAction::addSong, songParams(songs[0], catalogue));
        // Alice sends and Bob listens, which shows that the change is broadcast to the room and
        // not just confirmed to the sender.
        const QJsonObject firstList = bob.take(RoomAction::songListChanged);
        QCOMPARE(playlistHashes(firstList), QStringList { songs[0].hash });
        const QJsonObject entry = firstList.value(QStringLiteral("playlist")).toArray().first().toObject();
        QCOMPARE(entry.value(QStringLiteral("added_by_nickname")).toString(), QStringLiteral("Alice"));
        QCOMPARE(entry.value(QStringLiteral("added_by_avatar")).toString(),
            QStringLiteral("http://127.0.0.1/avatar/2001.png"));
        // The list message carries the song information as well because this addition started
        // playback; the later additions must come without it.
        const QJsonObject started = firstList.value(QStringLiteral("song_info")).toObject();
        QCOMPARE(started.value(QStringLiteral("songhash")).toString(), songs[0].hash);
        QCOMPARE(started.value(QStringLiteral("is_playing")).toInt(), 1);
        // The request named no audio address; the server made it from the hash and its own origin.
        // For a hash outside the catalogue it stays empty, as theRoomMovesOnAtTheEndOfASong
        // checks.
        QCOMPARE(started.value(QStringLiteral("song_url")).toString(),
            m_service->origin() + QStringLiteral("/media/audio/") + songs[0].hash + QStringLiteral(".wav"));
        const QString added = QStringLiteral("添加了歌曲《%1》").arg(songs[0].title);
        QVERIFY(
            !bob.takeUntil(RoomAction::activity, [&added](const QJsonObject &m) { return newestActivity(m) == added; })
                 .isEmpty());

        // A song already in the list is refused, to the one who asked only.
        alice.send(RoomAction::addSong, songParams(songs[0], catalogue));
        // A refusal comes back under the code of the request itself, with a status and a text for
        // the user, and not as a list change.
        const QJsonObject refusal = alice.take(RoomAction::addSong);
        QCOMPARE(refusal.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        QVERIFY(!refusal.value(QStringLiteral("message")).toString().isEmpty());

        alice.send(RoomAction::addSong, songParams(songs[1], catalogue));
        alice.send(RoomAction::addSong, songParams(songs[2], catalogue));
        // Two additions give two list messages; the one with three songs is the second and shows
        // that both went in.
        const QJsonObject three = bob.takeUntil(
            RoomAction::songListChanged, [](const QJsonObject &m) { return playlistHashes(m).size() == 3; });
        QVERIFY2(!three.contains(QStringLiteral("song_info")), "adding to a playing room must not restart its song");

        // Playing the third of three songs puts the room at the end of its list, which the step to
        // the next song further down depends on.
        bob.send(RoomAction::playByHash, hashParam(songs[2].hash));
        QCOMPARE(
            data(alice.takeUntil(RoomAction::songChanged,
                     [&](const QJsonObject &m) { return data(m).value(QStringLiteral("songhash")) == songs[2].hash; }))
                .value(QStringLiteral("is_playing"))
                .toInt(),
            1);
        // A hash that is not in the list is answered with an error to the one who sent it.
        bob.send(RoomAction::playByHash, hashParam(QStringLiteral("NOT-IN-LIST")));
        QCOMPARE(bob.take(RoomAction::playByHash).value(QStringLiteral("status")).toString(), QStringLiteral("error"));

        // Next wraps around at the end of the list.
        alice.send(RoomAction::next);
        // The current song was the last of three, so next leads back to the first. It has to begin
        // at zero and not keep the position of the song before it.
        QCOMPARE(
            data(bob.takeUntil(RoomAction::songChanged,
                     [&](const QJsonObject &m) { return data(m).value(QStringLiteral("songhash")) == songs[0].hash; }))
                .value(QStringLiteral("played_percent"))
                .toDouble(),
            0.0);

        // The third song moves up by one place: the list 0, 1, 2 becomes 0, 2, 1.
        bob.send(RoomAction::moveUp, hashParam(songs[2].hash));
        QCOMPARE(playlistHashes(alice.takeUntil(RoomAction::songListChanged,
                     [&](const QJsonObject &m) { return playlistHashes(m).at(1) == songs[2].hash; })),
            (QStringList { songs[0].hash, songs[2].hash, songs[1].hash }));
        // The first song has no place above it, so the request is refused and the order stays as
        // it was.
        bob.send(RoomAction::moveUp, hashParam(songs[0].hash));
        QCOMPARE(bob.take(RoomAction::moveUp).value(QStringLiteral("status")).toString(), QStringLiteral("error"));

        // Removing the current song moves on to the one that takes its place.
        alice.send(RoomAction::removeSong, hashParam(songs[0].hash));
        // With song 0 gone from 0, 2, 1, the list is 2, 1, and song 2 stands where the current
        // song was. It must be announced together with the shortened list.
        const QJsonObject afterRemove = bob.takeUntil(
            RoomAction::songListChanged, [](const QJsonObject &m) { return playlistHashes(m).size() == 2; });
        QCOMPARE(afterRemove.value(QStringLiteral("song_info")).toObject().value(QStringLiteral("songhash")).toString(),
            songs[2].hash);
        // Asking for the list and the current song must give the same state as the broadcasts did.
        bob.send(RoomAction::songList);
        QCOMPARE(playlistHashes(bob.take(RoomAction::songList)), (QStringList { songs[2].hash, songs[1].hash }));
        bob.send(RoomAction::currentSong);
        QCOMPARE(data(bob.take(RoomAction::currentSong)).value(QStringLiteral("songhash")).toString(), songs[2].hash);
    }

    void pauseFreezesTheRoomClock()
    {
        const DemoSong &song = m_service->catalogue().songs().at(5);
        RoomMemberClient alice;
        RoomMemberClient bob;
        QVERIFY(alice.join(*m_service, QStringLiteral("clock"), QStringLiteral("3001"), QStringLiteral("Alice")));
        QVERIFY(bob.join(*m_service, QStringLiteral("clock"), QStringLiteral("3002"), QStringLiteral("Bob")));
        alice.send(RoomAction::addSong, songParams(song, m_service->catalogue()));
        // The first progress message shows that the song is running; the measurements start after
        // it.
        QVERIFY(!bob.take(RoomAction::progress).isEmpty());
        // While playing, the reported fraction follows the room's clock.
        double previous = -1;
        for (int i = 0; i < 3; ++i) {
            const QJsonObject progress = data(bob.take(RoomAction::progress));
            QCOMPARE(progress.value(QStringLiteral("songhash")).toString(), song.hash);
            QCOMPARE(progress.value(QStringLiteral("is_playing")).toInt(), 1);
            const double fraction = progress.value(QStringLiteral("played_percent")).toDouble();
            QVERIFY(fraction >= previous && fraction < 1.0);
            previous = fraction;
        }
        // Bob pauses a song that Alice added: control of playback belongs to the room and not to
        // whoever added the song.
        bob.send(RoomAction::pause);
        const QJsonObject paused = data(alice.takeUntil(RoomAction::songChanged,
            [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 0; }));
        // The fraction in the pause message is the reference for the checks that follow. It must
        // be above zero, as several progress messages have gone by since the start.
        const double frozen = paused.value(QStringLiteral("played_percent")).toDouble();
        QVERIFY(frozen > 0);
        QCOMPARE(newestActivity(alice.takeUntil(RoomAction::activity,
                     [](const QJsonObject &m) { return newestActivity(m) == QStringLiteral("暂停了播放"); })),
            QStringLiteral("暂停了播放"));
        // Progress messages from before the pause may still be waiting and say that the song
        // plays, so they are thrown away before the next ones are read.
        alice.forget();
        for (int i = 0; i < 3; ++i) {
            const QJsonObject progress = data(alice.take(RoomAction::progress));
            QCOMPARE(progress.value(QStringLiteral("is_playing")).toInt(), 0);
            // An exact comparison is right here, because a paused clock must report the same
            // fraction again and not a nearly equal one.
            QCOMPARE(progress.value(QStringLiteral("played_percent")).toDouble(), frozen);
        }
        alice.send(RoomAction::resume);
        const QJsonObject resumed = data(bob.takeUntil(RoomAction::songChanged,
            [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 1; }));
        // Playback goes on from where it stopped: a fraction below the frozen one would mean that
        // the song had started over or jumped back.
        QVERIFY(resumed.value(QStringLiteral("played_percent")).toDouble() >= frozen);
        QCOMPARE(
            data(bob.takeUntil(RoomAction::progress,
                     [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 1; }))
                .value(QStringLiteral("songhash"))
                .toString(),
            song.hash);
    }

    // Beside the fraction: the position in milliseconds at a server time, the length, and a rising sequence.
    void theRoomSendsItsClockInMilliseconds()
    {
        const DemoSong &song = m_service->catalogue().songs().at(6);
        RoomMemberClient alice;
        QVERIFY(alice.join(*m_service, QStringLiteral("ms"), QStringLiteral("3101"), QStringLiteral("Alice")));
        alice.send(RoomAction::addSong, songParams(song, m_service->catalogue()));
        // One below zero, so that a sequence beginning at 0 still counts as rising.
        qint64 seq = -1;
        qint64 startedAt = 0;
        for (int i = 0; i < 3; ++i) {
            const QJsonObject progress = data(alice.take(RoomAction::progress));
            const qint64 position = qint64(progress.value(QStringLiteral("position_ms")).toDouble());
            const qint64 serverTime = qint64(progress.value(QStringLiteral("server_time_ms")).toDouble());
            // The service and the test share the machine's clock, so the difference is the time
            // the message took; a second leaves room for a slow run.
            QVERIFY(std::abs(serverTime - QDateTime::currentMSecsSinceEpoch()) < 1000);
            QCOMPARE(qint64(progress.value(QStringLiteral("duration_ms")).toDouble()), song.lengthMs());
            QVERIFY(progress.value(QStringLiteral("seq")).toDouble() > seq);
            seq = qint64(progress.value(QStringLiteral("seq")).toDouble());
            // Playing, position and server time move together: the song started at one server time.
            if (i == 0)
                startedAt = serverTime - position;
            // Server time minus position is the moment the song started. Position 1200 at start +
            // 1200 and position 1300 at start + 1300 give the same result, and 20 ms are allowed
            // for rounding and timing.
            QVERIFY2(std::abs(serverTime - position - startedAt) <= 20, qPrintable(QString::number(position)));
        }
        alice.send(RoomAction::pause);
        const QJsonObject paused = data(alice.takeUntil(RoomAction::songChanged,
            [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 0; }));
        // The sequence covers song changes as well as progress, so a member can tell which of two
        // messages is the newer even when they are of different kinds.
        QVERIFY(paused.value(QStringLiteral("seq")).toDouble() > seq);
        // A progress message sent before the pause may still be waiting, so those that say the
        // song plays are passed over.
        const QJsonObject still = data(alice.takeUntil(RoomAction::progress,
            [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 0; }));
        QCOMPARE(still.value(QStringLiteral("position_ms")), paused.value(QStringLiteral("position_ms")));
    }

    void theRoomMovesOnAtTheEndOfASong()
    {
        RoomMemberClient alice;
        QVERIFY(alice.join(*m_service, QStringLiteral("short songs"), QStringLiteral("4001"), QStringLiteral("Alice")));
        // Songs of another catalogue bring their own length.
        for (const char *hash : { "OTHER-1", "OTHER-2" }) {
            // Neither hash is in the catalogue, so the room must take the length from the duration
            // text. One second each lets the first song run out within the test.
            alice.send(RoomAction::addSong,
                { { QStringLiteral("songhash"), QString::fromLatin1(hash) },
                    { QStringLiteral("songname"), QString::fromLatin1(hash) },
                    { QStringLiteral("duration"), QStringLiteral("0:01") } });
        }
        // Nobody asks for the next song here; the message comes because the room's own clock has
        // reached the end of the first.
        const QJsonObject next = alice.takeUntil(RoomAction::songChanged, [](const QJsonObject &m) {
            return data(m).value(QStringLiteral("songhash")).toString() == QStringLiteral("OTHER-2");
        });
        QCOMPARE(data(next).value(QStringLiteral("is_playing")).toInt(), 1);
        // The service has audio for its own songs alone, so a foreign song comes with an empty
        // address and still plays by the clock.
        QCOMPARE(data(next).value(QStringLiteral("song_url")).toString(), QString());
        QVERIFY(!alice
                     .takeUntil(RoomAction::activity,
                         [](const QJsonObject &m) {
                             return newestActivity(m).startsWith(QStringLiteral("自动播放下一首"));
                         })
                     .isEmpty());
    }

    void chatReachesTheRoomOnly()
    {
        RoomMemberClient alice;
        RoomMemberClient bob;
        RoomMemberClient elsewhere;
        QVERIFY(alice.join(*m_service, QStringLiteral("chat"), QStringLiteral("5001"), QStringLiteral("Alice")));
        QVERIFY(bob.join(*m_service, QStringLiteral("chat"), QStringLiteral("5002"), QStringLiteral("Bob")));
        QVERIFY(
            elsewhere.join(*m_service, QStringLiteral("other room"), QStringLiteral("5003"), QStringLiteral("Eve")));
        // The spaces at both ends are there to be cut off, while the one inside the text must
        // survive.
        alice.send(RoomAction::chat, { { QStringLiteral("message"), QStringLiteral("  你好 room  ") } });
        // The sender gets the relay too, with the same content as the others.
        for (RoomMemberClient *member : { &alice, &bob }) {
            const QJsonObject chat = data(member->take(RoomAction::chatRelay));
            QCOMPARE(chat.value(QStringLiteral("message")).toString(), QStringLiteral("你好 room"));
            QCOMPARE(chat.value(QStringLiteral("userid")).toString(), QStringLiteral("5001"));
            QCOMPARE(chat.value(QStringLiteral("nickname")).toString(), QStringLiteral("Alice"));
            QCOMPARE(chat.value(QStringLiteral("avatar_url")).toString(),
                QStringLiteral("http://127.0.0.1/avatar/5001.png"));
            // The bound rules out a missing time, which would read as zero, and one counted from
            // the start of the service instead of the epoch.
            QVERIFY(chat.value(QStringLiteral("time")).toDouble() > 1.6e9);
        }
        // Nothing is left of this text after trimming. The error comes under the code of the
        // request, while a relayed message has a code of its own.
        bob.send(RoomAction::chat, { { QStringLiteral("message"), QStringLiteral("   ") } });
        QCOMPARE(bob.take(RoomAction::chat).value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        // That a message does not arrive cannot be waited for, so a stray one is given a moment to
        // turn up before the check.
        QTest::qWait(200);
        QVERIFY(!elsewhere.hasPending(RoomAction::chatRelay));
    }

    void leavingAndTheRoomList()
    {
        // The members are held by pointer so that each can be destroyed, and so leave, in the
        // middle of the test.
        auto alice = std::make_unique<RoomMemberClient>();
        auto bob = std::make_unique<RoomMemberClient>();
        QVERIFY(alice->join(*m_service, QStringLiteral("listed"), QStringLiteral("6001"), QStringLiteral("Alice")));
        QVERIFY(bob->join(*m_service, QStringLiteral("listed"), QStringLiteral("6002"), QStringLiteral("Bob")));
        const DemoSong &song = m_service->catalogue().songs().at(11);
        alice->send(RoomAction::addSong, songParams(song, m_service->catalogue()));
        // Bob hearing of the song shows that the server has taken it in, so the room list asked
        // for next must already contain it.
        QVERIFY(!bob->take(RoomAction::songListChanged).isEmpty());
        // Each call fetches the list afresh. An empty object means that the room is not listed,
        // which the last step waits for.
        auto listed = [this]() {
            for (const QJsonValue &room : roomList(*m_service)) {
                if (room.toObject().value(QStringLiteral("room_id")).toString() == QStringLiteral("listed"))
                    return room.toObject();
            }
            return QJsonObject();
        };
        QCOMPARE(listed().value(QStringLiteral("member_count")).toInt(), 2);
        QCOMPARE(listed().value(QStringLiteral("current_song")).toString(), song.title);
        QCOMPARE(listed().value(QStringLiteral("singername")).toString(),
            m_service->catalogue().singerNames(song, QStringLiteral("、")));

        // Destroying the client ends its connection; the room has to notice this without any
        // request to leave.
        bob.reset();
        QCOMPARE(memberIds(alice->takeUntil(
                     RoomAction::membersChanged, [](const QJsonObject &m) { return memberIds(m).size() == 1; })),
            QStringList { QStringLiteral("6001") });
        QVERIFY(!alice
                     ->takeUntil(RoomAction::activity,
                         [](const QJsonObject &m) { return newestActivity(m) == QStringLiteral("离开了房间"); })
                     .isEmpty());
        QCOMPARE(listed().value(QStringLiteral("member_count")).toInt(), 1);
        alice.reset();
        // When the last member is gone the room disappears from the list. Nobody is left to
        // receive a message about it, so the list is polled.
        QVERIFY(QTest::qWaitFor([&]() { return listed().isEmpty(); }, 5000));
    }

    void malformedMessagesAreAnsweredOrDropped_data()
    {
        QTest::addColumn<QString>("text");
        // The code under which the error must come. A message without a usable whole-number action
        // gets the general one, while a known request with bad parameters gets its own code back,
        // so that the sender can tell what failed.
        QTest::addColumn<int>("replyAction");
        QTest::newRow("not JSON") << "{{{" << int(RoomAction::malformed);
        QTest::newRow("JSON array") << "[1,2]" << int(RoomAction::malformed);
        QTest::newRow("action as text") << "{\"action\":\"205\"}" << int(RoomAction::malformed);
        QTest::newRow("fractional action") << "{\"action\":205.5}" << int(RoomAction::malformed);
        // A number that the server does not know is sent back as it came.
        QTest::newRow("unknown action") << "{\"action\":999}" << 999;
        QTest::newRow("a code only the server sends") << "{\"action\":213}" << int(RoomAction::malformed);
        QTest::newRow("add without a song") << "{\"action\":205,\"params\":{}}" << int(RoomAction::addSong);
        QTest::newRow("params of the wrong type")
            << "{\"action\":206,\"params\":[\"x\"]}" << int(RoomAction::removeSong);
        QTest::newRow("song of unknown length")
            << "{\"action\":205,\"params\":{\"songhash\":\"X\",\"songname\":\"X\",\"duration\":\"long\"}}"
            << int(RoomAction::addSong);
        // The text has the shape of minutes and seconds, so it can be read, but the result is far
        // beyond the length of a song.
        QTest::newRow("song of absurd length")
            << "{\"action\":205,\"params\":{\"songhash\":\"X\",\"songname\":\"X\",\"duration\":\"99999999:00\"}}"
            << int(RoomAction::addSong);
        // This reads as a number, but one that no integer count of milliseconds can hold, so it
        // has to be refused before it is converted.
        QTest::newRow("song of endless seconds")
            << "{\"action\":205,\"params\":{\"songhash\":\"X\",\"songname\":\"X\",\"duration\":\"1e300\"}}"
            << int(RoomAction::addSong);
    }

    void malformedMessagesAreAnsweredOrDropped()
    {
        QFETCH(QString, text);
        QFETCH(int, replyAction);
        RoomMemberClient member;
        QVERIFY(member.join(*m_service, QStringLiteral("robust"), QStringLiteral("7001"), QStringLiteral("M")));
        member.sendText(text);
        const QJsonObject reply = member.take(replyAction);
        QCOMPARE(reply.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        QVERIFY(!reply.value(QStringLiteral("message")).toString().isEmpty());
        // A bad message costs the member nothing but the error: the connection stays open and the
        // next request is served.
        member.send(RoomAction::memberList);
        QVERIFY(!member.take(RoomAction::memberList).isEmpty());
    }

    void heartbeatsAreAnswered()
    {
        RoomMemberClient member;
        QVERIFY(member.join(*m_service, QStringLiteral("quiet"), QStringLiteral("8001"), QStringLiteral("M")));
        const QJsonObject ack = heartbeatAnswer(member);
        QVERIFY(!ack.isEmpty());
        // The server's clock beside the member's own send time, for the member to tell the two clocks apart.
        QCOMPARE(ack.value(QStringLiteral("client_time_ms")).toDouble(), 1.0);
        // The difference may go either way, and one second covers the time the answer was under
        // way.
        QVERIFY(std::abs(ack.value(QStringLiteral("server_time_ms")).toDouble()
                    - double(QDateTime::currentMSecsSinceEpoch()))
            < 1000);
    }

    // As an older room server: song information, progress and heartbeat answers carry none of the clock's fields.
    void roomsWithoutTheClockSendWhatOlderServersSent()
    {
        // The shared service sends the clock's fields, so this test starts a second one with them
        // turned off. The song is taken from that service's own catalogue.
        DemoServiceOptions options;
        options.rooms.room.progressIntervalMs = 100;
        options.rooms.room.sendsClock = false;
        const std::unique_ptr<DemoService> older = startDemoService(options);
        const DemoSong &song = older->catalogue().songs().at(6);
        RoomMemberClient alice;
        QVERIFY(alice.join(*older, QStringLiteral("old"), QStringLiteral("3201"), QStringLiteral("Alice")));
        alice.send(RoomAction::addSong, songParams(song, older->catalogue()));
        const QJsonObject progress = data(alice.take(RoomAction::progress));
        alice.send(RoomAction::pause);
        const QJsonObject paused = data(alice.takeUntil(RoomAction::songChanged,
            [](const QJsonObject &m) { return data(m).value(QStringLiteral("is_playing")).toInt() == 0; }));
        const QJsonObject ack = heartbeatAnswer(alice);
        QCOMPARE(progress.value(QStringLiteral("songhash")).toString(), song.hash);
        QVERIFY(progress.contains(QStringLiteral("played_percent")));
        QCOMPARE(paused.value(QStringLiteral("songhash")).toString(), song.hash);
        QVERIFY(paused.value(QStringLiteral("played_percent")).toDouble() > 0);
        QVERIFY(!ack.isEmpty());
        // Each of these names must be missing from all three kinds of message, while the checks
        // above show that the messages themselves still arrived with their usual content.
        for (const char *key : { "position_ms", "server_time_ms", "duration_ms", "seq", "client_time_ms" }) {
            const QString name = QString::fromLatin1(key);
            QVERIFY2(!progress.contains(name) && !paused.contains(name) && !ack.contains(name), key);
        }
    }

    void heartbeatFloodsAreRateLimited()
    {
        RoomMemberClient member;
        QVERIFY(member.join(*m_service, QStringLiteral("hurried"), QStringLiteral("8101"), QStringLiteral("M")));
        QSignalSpy texts(&member.socket(), &QWebSocket::textMessageReceived);
        texts.clear();
        QElapsedTimer sinceJoin;
        sinceJoin.start();
        // The count belongs to the whole shared server and includes the messages of earlier tests,
        // so the growth from here is what matters.
        const quint64 handledBefore = m_service->rooms().handledMessageCount();
        const int sent = 300;
        for (int i = 0; i < sent; ++i)
            member.sendText(QStringLiteral("{\"type\":\"heartbeat\",\"timestamp\":%1}").arg(i));
        // Every heartbeat has been read and answered or refused; the answers are on their way.
        QTRY_COMPARE(m_service->rooms().handledMessageCount(), handledBefore + sent);
        Arrival::takeIn();
        int acks = 0;
        for (const QList<QVariant> &arguments : texts)
            acks += arguments.first().toString().contains(QStringLiteral("heartbeat_ack")) ? 1 : 0;
        // A burst's worth, and what the rate refilled since the join; not one answer per heartbeat.
        const RoomServer::Settings limits;
        const double refilled = double(sinceJoin.elapsed()) / 1000.0 * limits.messagesPerSecond;
        // With a burst of 50 and 10 a second, for instance, two seconds would allow 50 + 20 + 1 =
        // 71 answers. The extra one covers rounding, and the lower bound shows that the limit does
        // not silence the member altogether.
        QVERIFY2(acks > 0 && acks <= limits.burstMessages + refilled + 1, qPrintable(QString::number(acks)));
    }

    // A member's frames of every kind count towards one limit (docs/room-protocol-timing.md): one that sends more
    // than a thousand in a second is closed, is not answered meanwhile, and the room goes on for the others.
    void floodingMembersAreClosed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // The three rows use different kinds of WebSocket frame: control, text and binary. A limit
        // on text messages alone would let the first and the last through.
        QTest::newRow("pings") << QStringLiteral("ping") << 100000;
        QTest::newRow("heartbeats") << QStringLiteral("heartbeat") << 3000;
        QTest::newRow("binary messages") << QStringLiteral("binary") << 3000;
    }

    void floodingMembersAreClosed()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        RoomMemberClient flooder;
        RoomMemberClient bystander;
        QVERIFY(flooder.join(*m_service, QStringLiteral("deluge"), QStringLiteral("9201"), QStringLiteral("F")));
        QVERIFY(bystander.join(*m_service, QStringLiteral("deluge"), QStringLiteral("9202"), QStringLiteral("B")));
        // The spies are set up before the flood, since the server may close the connection while
        // frames are still being sent.
        QSignalSpy closed(&flooder.socket(), &QWebSocket::disconnected);
        QSignalSpy pongs(&flooder.socket(), &QWebSocket::pong);
        for (int i = 0; i < count; ++i) {
            if (kind == QLatin1String("ping"))
                flooder.socket().ping();
            else if (kind == QLatin1String("heartbeat"))
                flooder.sendText(QStringLiteral("{\"type\":\"heartbeat\",\"timestamp\":%1}").arg(i));
            else
                flooder.socket().sendBinaryMessage("x");
        }
        // wait() notices new signals only; the count covers a close that was reported before the
        // wait began.
        QVERIFY(closed.wait(15000) || closed.count() == 1);
        // A flood can straddle two counted seconds, so twice the limit is allowed. At a thousand a
        // second that is at most 2000 pongs for the 100000 pings, which shows that the server
        // stopped answering.
        QVERIFY2(pongs.count() <= 2 * RoomServer::Settings().floodFramesPerSecond, qPrintable(QString::number(pongs.count())));
        QVERIFY(theRoomGoesOnWithOnly(bystander, QStringLiteral("9202")));
    }

    // Short of the limit every ping is answered and the member stays.
    void pingsWithinTheLimitAreAnswered()
    {
        RoomMemberClient member;
        QVERIFY(member.join(*m_service, QStringLiteral("calm"), QStringLiteral("9301"), QStringLiteral("M")));
        QSignalSpy pongs(&member.socket(), &QWebSocket::pong);
        // Other frames of the member count as well, so 20 places are left free. With a limit of
        // 1000, 980 pings are sent and as many pongs are expected.
        const int sent = RoomServer::Settings().floodFramesPerSecond - 20;
        for (int i = 0; i < sent; ++i)
            member.socket().ping();
        QTRY_COMPARE(pongs.count(), sent);
        member.send(RoomAction::memberList);
        QVERIFY(!member.take(RoomAction::memberList).isEmpty());
        // The state is checked after a served request, so a close that followed the last pong
        // would also be noticed.
        QCOMPARE(member.socket().state(), QAbstractSocket::ConnectedState);
    }

    void oversizedFramesDropOnlyTheirSender()
    {
        RoomMemberClient flooder;
        RoomMemberClient bystander;
        QVERIFY(flooder.join(*m_service, QStringLiteral("flood"), QStringLiteral("9001"), QStringLiteral("F")));
        QVERIFY(bystander.join(*m_service, QStringLiteral("flood"), QStringLiteral("9002"), QStringLiteral("B")));
        QSignalSpy closed(&flooder.socket(), &QWebSocket::disconnected);
        // Apart from its size this is a proper chat request, so it is the length of 200000
        // characters that gets the sender dropped.
        flooder.sendText(
            QStringLiteral("{\"action\":300,\"params\":{\"message\":\"%1\"}}").arg(QString(200000, QLatin1Char('x'))));
        QVERIFY(closed.wait(5000) || closed.count() == 1);
        // The bystander must see the sender leave and still be able to chat.
        QVERIFY(theRoomGoesOnWithOnly(bystander, QStringLiteral("9002")));
    }

    void aMemberThatVanishesMidFrameLeavesTheRoomWorking()
    {
        RoomMemberClient bystander;
        QVERIFY(bystander.join(*m_service, QStringLiteral("vanish"), QStringLiteral("9101"), QStringLiteral("B")));
        // A plain TCP socket stands in for the member, because QWebSocket sends whole frames and
        // cannot stop in the middle of one.
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_service->port());
        QVERIFY(raw.waitForConnected(5000));
        raw.write(
            "GET /ws?userid=9102&roomid=vanish&nickname=V HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray handshake;
        QVERIFY(QTest::qWaitFor(
            [&]() {
                // The answer may come in several pieces; the empty line marks the end of the HTTP
                // headers.
                handshake += raw.readAll();
                return handshake.contains("\r\n\r\n");
            },
            5000));
        QVERIFY(handshake.startsWith("HTTP/1.1 101"));
        // The bystander must see two members before the broken frame goes out. Otherwise its later
        // view of a room with one member would prove nothing.
        QCOMPARE(memberIds(bystander.takeUntil(RoomAction::membersChanged,
                               [](const QJsonObject &m) { return memberIds(m).size() == 2; }))
                     .size(),
            2);
        // A masked text frame that announces 300 bytes, of which only a few ever come.
        raw.write(QByteArray::fromHex("81fe012c") + QByteArray("abcd") + QByteArray("{\"action\":30"));
        // The bytes have to leave the socket first, because the abort below throws away what is
        // still waiting to be written.
        QVERIFY(raw.waitForBytesWritten(1000));
        // This drops the connection at once, without a WebSocket close frame, as when a program
        // crashes.
        raw.abort();
        QVERIFY(theRoomGoesOnWithOnly(bystander, QStringLiteral("9101")));
    }

    void joinsWithBadQueryItemsAreRefused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("no room") << "userid=1";
        QTest::newRow("no user") << "roomid=r";
        // The id has the right form but 100 characters, which is more than the server accepts.
        QTest::newRow("overlong room id") << QStringLiteral("userid=1&roomid=") + QString(100, QLatin1Char('r'));
        QTest::newRow("avatar that is no web address") << "userid=1&roomid=r&avatar=file:///etc/passwd";
    }

    void joinsWithBadQueryItemsAreRefused()
    {
        QFETCH(QString, query);
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        // QWebSocket reports a refused handshake as disconnected without ever having been
        // connected, and the two spies together show exactly that.
        QSignalSpy failed(&socket, &QWebSocket::disconnected);
        QUrl url(m_service->roomServerHost() + QStringLiteral("/ws"));
        url.setQuery(query);
        socket.open(url);
        QVERIFY(failed.wait(5000));
        QCOMPARE(connected.count(), 0);
    }

    void aMemberThatNeverReadsIsDropped()
    {
        RoomMemberClient bystander;
        QVERIFY(bystander.join(*m_service, QStringLiteral("unread"), QStringLiteral("9201"), QStringLiteral("B")));
        // Connections are counted for the whole server, so the test compares with the count at
        // this point and not with fixed numbers.
        const int before = m_service->rooms().connectionCount();
        QTcpSocket raw;
        // Takes in next to nothing: what the server sends stays in its own buffers.
        raw.setReadBufferSize(1024);
        raw.connectToHost(QHostAddress::LocalHost, m_service->port());
        QVERIFY(raw.waitForConnected(5000));
        raw.write(
            "GET /ws?userid=9202&roomid=unread&nickname=P HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // The join is seen from the server's count and not from the handshake answer, since
        // reading that would make room in the small buffer.
        QVERIFY(QTest::qWaitFor([&] { return m_service->rooms().connectionCount() == before + 1; }, 5000));
        // Masked pings with the largest control payload, each answered with a pong that is never read.
        QByteArray ping = QByteArray::fromHex("89fd00000000") + QByteArray(125, 'p');
        QByteArray burst;
        for (int i = 0; i < 1000; ++i)
            burst += ping;
        QSignalSpy gone(&raw, &QTcpSocket::disconnected);
        // The loop stops early once the connection is gone. The short wait lets the event loop
        // run, which both sends the bursts and notices the close.
        for (int i = 0; i < 120 && raw.state() == QAbstractSocket::ConnectedState; ++i) {
            raw.write(burst);
            QTest::qWait(5);
        }
        // The count falls back to its earlier value when the server has let go of this member,
        // while the bystander's connection stays.
        QVERIFY(QTest::qWaitFor([&] { return m_service->rooms().connectionCount() == before; }, 15000));
        // The server has closed the connection, not merely forgotten it: reading on, the member comes to its end.
        raw.setReadBufferSize(0);
        // Each poll first empties the buffer, because the socket reports its end after the data
        // before it has been read.
        QTRY_VERIFY_WITH_TIMEOUT((raw.readAll(), gone.count() == 1), 15000);
        bystander.send(RoomAction::chat, { { QStringLiteral("message"), QStringLiteral("still here") } });
        QCOMPARE(data(bystander.take(RoomAction::chatRelay)).value(QStringLiteral("message")).toString(),
            QStringLiteral("still here"));
    }

    void theRoomCapCountsConnectionsNotUsers()
    {
        DemoServiceOptions options;
        // A small cap fills the room with three clients; it is set on a separate service so that
        // the shared one keeps its own limit.
        options.rooms.maxMembersPerRoom = 3;
        const std::unique_ptr<DemoService> service = startDemoService(options);
        // Declared after the service, so the clients are destroyed before the server they are
        // connected to.
        std::vector<std::unique_ptr<RoomMemberClient>> seats;
        for (int i = 0; i < 3; ++i) {
            seats.push_back(std::make_unique<RoomMemberClient>());
            // All three use the same user id. Each must still take a seat of its own, or one user
            // could open connections without end.
            QVERIFY(
                seats.back()->join(*service, QStringLiteral("capped"), QStringLiteral("same"), QStringLiteral("S")));
        }
        RoomMemberClient oneTooMany;
        // The fourth join is refused although its user is already in the room, and the count below
        // shows that it left no connection behind.
        QVERIFY(!oneTooMany.join(*service, QStringLiteral("capped"), QStringLiteral("same"), QStringLiteral("S")));
        QCOMPARE(service->rooms().connectionCount(), 3);
    }

private:
    std::unique_ptr<DemoService> m_service;
};

QTEST_MAIN(TestDemoRooms)
#include "tst_demorooms.moc"
