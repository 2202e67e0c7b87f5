// The player on a private session bus as a desktop's media controls meet it: its name and identity, play / pause of
// a restored queue, a call that comes before the restore, next, seeking, the volume both ways and across a restart,
// values of the wrong type, a rate of 0, the play mode through playerctl, together mode, and no bus at all.
#include "playbacktesting.h"
#include "app/nowplayingmediacontroller.h"
#include "logcapture.h"
#include "platform/cachefilenames.h"
#include "playback/audiocontrols.h"
#include "playback/roomlink.h"
#include "privatesessionbus.h"
#include "testenvironment.h"
#include "testroomserver.h"
#include "together/websocketclient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace PlaybackTesting;

namespace {

constexpr int songMs = 6000;
const QString service = QString::fromLatin1(NowPlayingMediaController::serviceName);
const QString path = QString::fromLatin1(NowPlayingMediaController::objectPath);
const QString rootInterface = QString::fromLatin1(NowPlayingMediaController::rootInterface);
const QString playerInterface = QString::fromLatin1(NowPlayingMediaController::playerInterface);
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The player as the start-up makes it, published on the given bus.
struct Player
{
    explicit Player(const QDBusConnection &bus) { mpris.publish(bus); }
    PlaylistManager manager;
    AudioControls audio { &manager };
    NowPlayingMediaController mpris { &manager, &audio };
};

// A queue of two cached songs, the first one current, as the last run left it.
void writeRestorableQueue()
{
    QJsonArray songs;
    for (const QString &hash : { QStringLiteral("s0"), QStringLiteral("s1") }) {
        SongInfo song;
        song.title = QStringLiteral("歌曲") + hash;
        song.singername = QStringLiteral("歌手");
        QFile audio(PlaylistManager::audioCachePath(song));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write(TestAudio::melodyWav(songMs));
        songs.append(QJsonObject { { QStringLiteral("title"), song.title }, { QStringLiteral("songhash"), hash },
            { QStringLiteral("singername"), song.singername },
            { QStringLiteral("album_name"), QStringLiteral("专辑") + hash },
            { QStringLiteral("union_cover"), QStringLiteral("http://127.0.0.1:9/") + hash + QStringLiteral(".jpg") },
            { QStringLiteral("duration"), QStringLiteral("00:06") } });
    }
    QFile queue(CacheFiles::path(QString::fromLatin1(CacheFiles::queueCache)));
    QVERIFY(queue.open(QIODevice::WriteOnly));
    queue.write(QJsonDocument(QJsonObject { { QStringLiteral("playlist"), songs },
                                  { QStringLiteral("currentIndex"), 0 }, { QStringLiteral("percent"), 0 } })
                    .toJson(QJsonDocument::Compact));
}

} // namespace

// What a desktop's media widget does: calls and property reads on its own connection, and the signals it hears.
class MediaWidget : public QObject
{
    Q_OBJECT

public:
    explicit MediaWidget(const QDBusConnection &bus)
        : m_bus(bus)
    {
        m_bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
            SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.connect(service, path, playerInterface, QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong)));
    }

    // Calls run without blocking: the player answers on this thread's event loop.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_bus.asyncCall(message);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            return {};
        return pending.reply();
    }

    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(propertiesInterface, QStringLiteral("Get"), { interface, name });
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }

    QVariant playerProperty(const QString &name) { return property(playerInterface, name); }

    QVariantMap metadata()
    {
        return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")).value<QDBusArgument>());
    }

    QDBusMessage setPlayerProperty(const QString &name, const QVariant &value)
    {
        return call(propertiesInterface, QStringLiteral("Set"),
            { playerInterface, name, QVariant::fromValue(QDBusVariant(value)) });
    }

    // The last announced value of a player property, invalid when none came.
    QVariant announced(const QString &name) const { return m_announced.value(name); }
    QVariantMap announcedMetadata() const { return announced(QStringLiteral("Metadata")).toMap(); }
    QList<qlonglong> seeks() const { return m_seeks; }
    void forget()
    {
        m_announced.clear();
        m_seeks.clear();
    }

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface != playerInterface)
            return;
        m_announced.insert(changed);
        if (changed.contains(QStringLiteral("Metadata"))) {
            m_announced.insert(QStringLiteral("Metadata"),
                qdbus_cast<QVariantMap>(changed.value(QStringLiteral("Metadata")).value<QDBusArgument>()));
        }
    }
    void onSeeked(qlonglong position) { m_seeks << position; }

private:
    QDBusConnection m_bus;
    QVariantMap m_announced;
    QList<qlonglong> m_seeks;
};

class TestMpris : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_bus.isRunning(), "dbus-daemon did not start"); }

    void init()
    {
        m_environment = std::make_unique<TestEnvironment>();
        startPlayer();
    }

    void cleanup()
    {
        stopPlayer();
        m_environment.reset();
    }

    void nameAndIdentity()
    {
        int raised = 0;
        int quits = 0;
        m_player->mpris.setWindowActions([&raised] { ++raised; }, [&quits] { ++quits; });
        QDBusConnection widgetBus = QDBusConnection(QStringLiteral("widget%1").arg(m_connections));
        QVERIFY(widgetBus.interface()->isServiceRegistered(service));
        QCOMPARE(
            m_widget->property(rootInterface, QStringLiteral("Identity")).toString(), QStringLiteral("Korvel音乐"));
        QVERIFY(!m_widget->property(rootInterface, QStringLiteral("DesktopEntry")).toString().isEmpty());
        QCOMPARE(m_widget->property(rootInterface, QStringLiteral("CanRaise")).toBool(), true);
        QCOMPARE(m_widget->property(rootInterface, QStringLiteral("CanQuit")).toBool(), true);
        m_widget->call(rootInterface, QStringLiteral("Raise"));
        QCOMPARE(raised, 1);
        m_widget->call(rootInterface, QStringLiteral("Quit"));
        QCOMPARE(quits, 1);
        QCOMPARE(m_widget->playerProperty(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanControl")).toBool(), true);

        // Any interface, and all of one at once.
        QCOMPARE(m_widget->property(QString(), QStringLiteral("Identity")).toString(), QStringLiteral("Korvel音乐"));
        const QDBusMessage all = m_widget->call(propertiesInterface, QStringLiteral("GetAll"), { playerInterface });
        const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0).value<QDBusArgument>());
        QCOMPARE(properties.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QVERIFY(properties.contains(QStringLiteral("Volume")) && properties.contains(QStringLiteral("Metadata")));

        // What a client reads to learn the interfaces: each once, with the types MPRIS gives them.
        const QDBusMessage introspection
            = m_widget->call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        const QString xml = introspection.arguments().value(0).toString();
        QCOMPARE(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\"")), 1);
        QCOMPARE(xml.count(QStringLiteral("<interface name=\"org.mpris.MediaPlayer2.Player\"")), 1);
        QVERIFY2(xml.contains(QStringLiteral("<property name=\"Volume\" type=\"d\" access=\"readwrite\"")),
            qPrintable(xml));
    }

    void playPauseOfRestoredQueue()
    {
        restoreQueue();
        QCOMPARE(m_widget->playerProperty(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        m_widget->call(playerInterface, QStringLiteral("PlayPause"));
        QTRY_VERIFY(isPlaying(m_player->manager));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QTRY_COMPARE(m_widget->announced(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));

        const QVariantMap metadata = m_widget->metadata();
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("歌曲s0"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList { QStringLiteral("歌手") });
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("专辑s0"));
        QCOMPARE(
            metadata.value(QStringLiteral("mpris:artUrl")).toString(), QStringLiteral("http://127.0.0.1:9/s0.jpg"));
        QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
            QStringLiteral("/org/korvelmusic/track/s0"));
        QVERIFY(qAbs(metadata.value(QStringLiteral("mpris:length")).toLongLong() - songMs * 1000LL) < 100000);

        m_widget->call(playerInterface, QStringLiteral("PlayPause"));
        QTRY_COMPARE(m_widget->announced(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QVERIFY(!isPlaying(m_player->manager));
    }

    void nextMovesAndSignals()
    {
        restoreQueue();
        m_widget->call(playerInterface, QStringLiteral("Play"));
        QTRY_VERIFY(isPlaying(m_player->manager));
        m_widget->forget();
        m_widget->call(playerInterface, QStringLiteral("Next"));
        QTRY_COMPARE(m_player->manager.currentIndex(), 1);
        QTRY_COMPARE(
            m_widget->announcedMetadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("歌曲s1"));
        QCOMPARE(m_widget->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
            QStringLiteral("/org/korvelmusic/track/s1"));
        QTRY_VERIFY(isPlaying(m_player->manager));

        m_widget->call(playerInterface, QStringLiteral("Previous"));
        QTRY_COMPARE(m_player->manager.currentIndex(), 0);
    }

    void setPositionMoves()
    {
        restoreQueue();
        m_widget->call(playerInterface, QStringLiteral("Play"));
        QTRY_VERIFY(m_player->manager.playerDuration() > 0);
        QTRY_COMPARE(m_widget->playerProperty(QStringLiteral("CanSeek")).toBool(), true);
        const QVariant track = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/korvelmusic/track/s0")));
        const QVariant elsewhere = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/korvelmusic/track/s1")));

        // A position for a song that no longer plays is ignored, as MPRIS asks.
        m_widget->call(playerInterface, QStringLiteral("SetPosition"), { elsewhere, qlonglong(4000000) });
        m_widget->call(playerInterface, QStringLiteral("SetPosition"), { track, qlonglong(4000000) });
        QTRY_VERIFY(m_player->manager.engine()->position() >= 4000);
        QVERIFY(m_widget->playerProperty(QStringLiteral("Position")).toLongLong() >= 4000000);
        QTRY_VERIFY(!m_widget->seeks().isEmpty());
        QVERIFY(m_widget->seeks().constFirst() >= 4000000);

        m_widget->call(playerInterface, QStringLiteral("Seek"), { qlonglong(-3000000) });
        QTRY_VERIFY(m_player->manager.engine()->position() < 3000);
    }

    void volumeBothWaysAndAfterRestart()
    {
        QCOMPARE(m_widget->playerProperty(QStringLiteral("Volume")).toDouble(), 1.0);
        m_widget->setPlayerProperty(QStringLiteral("Volume"), 0.4);
        QCOMPARE(m_player->audio.volume(), 40);
        QCOMPARE(m_player->manager.engine()->volume(), AudioControls::outputLevel(40));
        QTRY_COMPARE(m_widget->announced(QStringLiteral("Volume")).toDouble(), 0.4);

        // From the slider to the bus; a mute reads as silence there.
        m_player->audio.setVolume(70);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("Volume")).toDouble(), 0.7);
        m_player->audio.setMuted(true);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("Volume")).toDouble(), 0.0);
        m_widget->setPlayerProperty(QStringLiteral("Volume"), 0.4);
        QVERIFY(!m_player->audio.isMuted());

        restartPlayer();
        QCOMPARE(m_player->audio.volume(), 40);
        QCOMPARE(m_player->manager.engine()->volume(), AudioControls::outputLevel(40));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("Volume")).toDouble(), 0.4);
    }

    // Media keys and widgets call as soon as the player's name appears, before the last run's song is back: the
    // call is carried out once it is, instead of being undone by the restore.
    void aCallBeforeTheRestoreIsCarriedOutOnceItIsBack_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("playingIndex");
        QTest::newRow("Play") << QStringLiteral("Play") << 0;
        QTest::newRow("PlayPause") << QStringLiteral("PlayPause") << 0;
        QTest::newRow("Next") << QStringLiteral("Next") << 1;
    }

    void aCallBeforeTheRestoreIsCarriedOutOnceItIsBack()
    {
        QFETCH(QString, method);
        QFETCH(int, playingIndex);
        writeRestorableQueue();
        restartPlayer();
        QVERIFY(m_player->manager.isRestoringLastPlayback());
        QSignalSpy restored(&m_player->manager, &PlaylistManager::lastPlaybackRestored);
        QCOMPARE(m_widget->call(playerInterface, method).type(), QDBusMessage::ReplyMessage);
        // What the start-up does half a second into its event loop.
        m_player->manager.restoreLastPlayback();
        QVERIFY(restored.wait(10000));
        QTRY_VERIFY(isPlaying(m_player->manager));
        QCOMPARE(m_player->manager.currentIndex(), playingIndex);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        // Still playing well after the restored song has loaded and been paused.
        QTRY_VERIFY(m_player->manager.engine()->position() > 500);
        QVERIFY(isPlaying(m_player->manager));
    }

    // A Rate of 0 is a pause, as MPRIS asks; the rate itself stays.
    void rateZeroPauses()
    {
        restoreQueue();
        m_widget->call(playerInterface, QStringLiteral("Play"));
        QTRY_VERIFY(isPlaying(m_player->manager));
        QCOMPARE(m_widget->setPlayerProperty(QStringLiteral("Rate"), 0.0).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QVERIFY(!isPlaying(m_player->manager));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("Rate")).toDouble(), 1.0);
    }

    // A value of another type than the property's is an invalid argument, whether or not it could be read as one.
    void propertiesOfTheWrongTypeAreInvalidArguments_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Volume as a number in a text") << QStringLiteral("Volume") << QVariant(QStringLiteral("0.4"));
        QTest::newRow("Volume as a word") << QStringLiteral("Volume") << QVariant(QStringLiteral("loud"));
        QTest::newRow("Volume as a whole number") << QStringLiteral("Volume") << QVariant(int(0));
        QTest::newRow("Volume as a truth value") << QStringLiteral("Volume") << QVariant(false);
        QTest::newRow("Rate as a text") << QStringLiteral("Rate") << QVariant(QStringLiteral("2"));
        QTest::newRow("LoopStatus not one of the three")
            << QStringLiteral("LoopStatus") << QVariant(QStringLiteral("playlist"));
        QTest::newRow("Shuffle as a text") << QStringLiteral("Shuffle") << QVariant(QStringLiteral("true"));
    }

    void propertiesOfTheWrongTypeAreInvalidArguments()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        const QVariant before = m_widget->playerProperty(property);
        const int volumeBefore = m_player->audio.volume();
        const QDBusMessage reply = m_widget->setPlayerProperty(property, value);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(m_widget->playerProperty(property), before);
        QCOMPARE(m_player->audio.volume(), volumeBefore);
        // A property the player does not have, and one that is read-only, are refused as such.
        QCOMPARE(m_widget->setPlayerProperty(QStringLiteral("Loudness"), 0.4).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
        QCOMPARE(m_widget->setPlayerProperty(QStringLiteral("Position"), qlonglong(0)).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"));
    }

    // playerctl, as a user types it, against the player: the play mode set and read back through LoopStatus and
    // Shuffle.
    void playerctlLoopAndShuffle_data()
    {
        QTest::addColumn<Transport::PlayMode>("before");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Transport::PlayMode>("after");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("shuffle");
        QTest::newRow("loop None") << Transport::Loop << "loop None" << Transport::Sequential << "None" << "Off";
        QTest::newRow("loop Track") << Transport::Loop << "loop Track" << Transport::RepeatOne << "Track" << "Off";
        QTest::newRow("loop Playlist")
            << Transport::Sequential << "loop Playlist" << Transport::Loop << "Playlist" << "Off";
        QTest::newRow("shuffle On") << Transport::RepeatOne << "shuffle On" << Transport::Shuffle << "Playlist" << "On";
        QTest::newRow("shuffle Toggle") << Transport::Loop << "shuffle Toggle" << Transport::Shuffle << "Playlist"
                                        << "On";
        QTest::newRow("shuffle Off") << Transport::Shuffle << "shuffle Off" << Transport::Loop << "Playlist" << "Off";
        QTest::newRow("loop Playlist keeps shuffling")
            << Transport::Shuffle << "loop Playlist" << Transport::Shuffle << "Playlist" << "On";
        QTest::newRow("loop Track ends shuffling")
            << Transport::Shuffle << "loop Track" << Transport::RepeatOne << "Track" << "Off";
    }

    void playerctlLoopAndShuffle()
    {
        QFETCH(Transport::PlayMode, before);
        QFETCH(QString, command);
        QFETCH(Transport::PlayMode, after);
        QFETCH(QString, loop);
        QFETCH(QString, shuffle);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty(),
            "playerctl is not installed (scripts/deps.sh --headless)");
        Transport &transport = *m_player->manager.transport();
        transport.setPlayMode(before);
        m_widget->forget();
        QCOMPARE(playerctl(command.split(QLatin1Char(' '))), QString());
        QCOMPARE(transport.playMode(), after);
        QCOMPARE(playerctl({ QStringLiteral("loop") }), loop);
        QCOMPARE(playerctl({ QStringLiteral("shuffle") }), shuffle);
        if (after != before) {
            QTRY_COMPARE(m_widget->announced(QStringLiteral("LoopStatus")).toString(), loop);
            QCOMPARE(m_widget->announced(QStringLiteral("Shuffle")).toBool(), shuffle == QLatin1String("On"));
        }
        // Kept for the next start.
        restartPlayer();
        QCOMPARE(m_player->manager.transport()->playMode(), after);
        QCOMPARE(playerctl({ QStringLiteral("loop") }), loop);
    }

    // CanGoNext follows the mode and the song: none after the last song of 顺序播放, announced as it changes.
    void canGoNextFollowsThePlayMode()
    {
        restoreQueue();
        Transport &transport = *m_player->manager.transport();
        transport.setPlayMode(Transport::Sequential);
        QVERIFY(m_widget->playerProperty(QStringLiteral("CanGoNext")).toBool());
        m_widget->forget();
        m_widget->call(playerInterface, QStringLiteral("Next"));
        QTRY_COMPARE(m_player->manager.currentIndex(), 1);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("CanGoNext")), QVariant(false));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanGoNext")).toBool(), false);
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanGoPrevious")).toBool(), true);
        m_widget->forget();
        QCOMPARE(m_widget->setPlayerProperty(QStringLiteral("LoopStatus"), QStringLiteral("Playlist")).type(),
            QDBusMessage::ReplyMessage);
        QTRY_COMPARE(m_widget->announced(QStringLiteral("CanGoNext")), QVariant(true));
        QCOMPARE(m_widget->announced(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
    }

    void togetherModeGoesToTheRoom()
    {
        // The room plays the first song of the restored queue; its cached copy is what the player opens.
        restoreQueue();
        TestRoomServer server;
        QVERIFY(server.listen());
        qputenv("KORVEL_ROOM_SERVER", server.host().toUtf8());
        WebSocketClient room(nullptr);
        RoomLink::attach(m_player->manager, room);
        room.setUrl(QStringLiteral("r"), QStringLiteral("u"));
        QTRY_VERIFY(room.isConnected());
        QCOMPARE(m_player->manager.getplaylist_type(), PlaylistManager::TOGETHER);
        const QJsonObject song { { QStringLiteral("songhash"), QStringLiteral("s0") },
            { QStringLiteral("songname"), QStringLiteral("歌曲s0") },
            { QStringLiteral("singername"), QStringLiteral("歌手") },
            { QStringLiteral("duration"), QStringLiteral("0:06") }, { QStringLiteral("played_percent"), 0 },
            { QStringLiteral("is_playing"), 1 } };
        server.send({ { QStringLiteral("action"), 208 }, { QStringLiteral("playlist"), QJsonArray { song } } });
        server.send({ { QStringLiteral("action"), 200 }, { QStringLiteral("data"), song } });
        QTRY_VERIFY(isPlaying(m_player->manager));
        QTRY_COMPARE(server.actions(), (QList<int> { 208, 212, 200 }));
        server.clearReceived();

        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanGoPrevious")).toBool(), false);
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanSeek")).toBool(), false);
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanGoNext")).toBool(), true);
        // The room's queue goes round whatever the user's own mode; the mode cannot be changed there.
        QCOMPARE(m_widget->playerProperty(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
        m_widget->setPlayerProperty(QStringLiteral("Shuffle"), true);
        m_widget->setPlayerProperty(QStringLiteral("LoopStatus"), QStringLiteral("None"));
        QCOMPARE(m_widget->playerProperty(QStringLiteral("Shuffle")).toBool(), false);
        QCOMPARE(m_player->manager.transport()->playMode(), Transport::Loop);
        const QVariant track = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/korvelmusic/track/s0")));
        m_widget->call(playerInterface, QStringLiteral("Seek"), { qlonglong(4000000) });
        m_widget->call(playerInterface, QStringLiteral("SetPosition"), { track, qlonglong(4000000) });
        m_widget->call(playerInterface, QStringLiteral("Previous"));
        m_widget->call(playerInterface, QStringLiteral("Next"));
        m_widget->call(playerInterface, QStringLiteral("Pause"));
        QTRY_COMPARE(server.actions(), (QList<int> { 201, 203 }));
        // The room pauses; play then asks the room to resume.
        QJsonObject paused = song;
        paused.insert(QStringLiteral("is_playing"), 0);
        server.send({ { QStringLiteral("action"), 200 }, { QStringLiteral("data"), paused } });
        QTRY_VERIFY(m_player->manager.isPaused());
        m_widget->call(playerInterface, QStringLiteral("Play"));
        QTRY_COMPARE(server.actions(), (QList<int> { 201, 203, 204 }));
        // Only the room moves the song: the member's player stays where the room put it.
        QVERIFY2(m_player->manager.engine()->position() < 3000,
            qPrintable(QString::number(m_player->manager.engine()->position())));
        QCOMPARE(m_player->manager.currentIndex(), 0);
        QVERIFY(m_widget->seeks().isEmpty());
        room.disconnectFromServer();
    }

    void togetherModeWithoutARoomClient()
    {
        m_player->manager.changeplaylisttype(PlaylistManager::TOGETHER);
        m_player->manager.transport()->setRoom(nullptr);
        QCOMPARE(m_widget->playerProperty(QStringLiteral("CanGoNext")).toBool(), false);
        const QDBusMessage reply = m_widget->call(playerInterface, QStringLiteral("Next"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

    void withoutASessionBus()
    {
        LogCapture log;
        PlaylistManager manager;
        AudioControls audio(&manager);
        NowPlayingMediaController mpris(&manager, &audio);
        QVERIFY(!mpris.publish(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/korvel-bus"), QStringLiteral("no bus"))));
        QCOMPARE(log.count(QStringLiteral("MPRIS unavailable")), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("no bus"));
        // The player goes on without it.
        audio.setVolume(30);
        QCOMPARE(audio.volume(), 30);
    }

    void nameTakenByAnotherPlayer()
    {
        // The player of this test case holds the name; a second one on its own connection is refused and says why.
        LogCapture log;
        PlaylistManager manager;
        AudioControls audio(&manager);
        NowPlayingMediaController second(&manager, &audio);
        QVERIFY(!second.publish(m_bus.connect(QStringLiteral("second player"))));
        QCOMPARE(log.count(QStringLiteral("MPRIS unavailable: the name org.mpris.MediaPlayer2.korvelmusic is taken")), 1);
        // The first player is still the one the desktop reaches.
        QCOMPARE(m_widget->property(rootInterface, QStringLiteral("Identity")).toString(), QStringLiteral("Korvel音乐"));
    }

private:
    // Runs playerctl on the test's bus, the player answering meanwhile; what it printed, or its error.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        process.setProcessEnvironment(environment);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral("playerctl"), QStringList { QStringLiteral("--player=korvelmusic") } + arguments);
        if (!finished.wait(10000))
            return QStringLiteral("(playerctl did not finish)");
        const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        if (process.exitCode() != 0)
            return QStringLiteral("(failed: ") + QString::fromUtf8(process.readAllStandardError()).trimmed() + u')';
        return output;
    }

    void restoreQueue()
    {
        writeRestorableQueue();
        restartPlayer();
        QCOMPARE(m_player->manager.playlistcount(), 2);
        m_player->manager.restoreLastPlayback();
        QTRY_VERIFY(isLoadedAndPaused(m_player->manager.engine()));
    }

    void startPlayer()
    {
        ++m_connections;
        m_player = std::make_unique<Player>(m_bus.connect(QStringLiteral("player%1").arg(m_connections)));
        m_widget = std::make_unique<MediaWidget>(m_bus.connect(QStringLiteral("widget%1").arg(m_connections)));
    }

    void stopPlayer()
    {
        m_widget.reset();
        m_player.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("player%1").arg(m_connections));
        QDBusConnection::disconnectFromBus(QStringLiteral("widget%1").arg(m_connections));
    }

    // A new start of the player with the same settings and caches.
    void restartPlayer()
    {
        stopPlayer();
        startPlayer();
    }

    // Together mode as the room client enters it.
    PrivateSessionBus m_bus;
    int m_connections = 0;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<MediaWidget> m_widget;
};

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
