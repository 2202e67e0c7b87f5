// The real player restores the last song of the saved queue shortly after it starts, once, without being asked:
// seen from the loopback music service, which the restore asks for the song's lyric, and for its URL only where the
// queue does not give its length; its audio is fetched once it is played. A media key pressed
// the moment the player appears on the session bus is not undone by that restore.
#include "platform/cachefilenames.h"
#include "privatesessionbus.h"
#include "testaudio.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "testmusicservice.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The song as the audio cache keeps it, so that the restore needs no service.
void writeCachedSong(const TestEnvironment &environment, int ms)
{
    QFile audio(environment.cacheDir() + QLatin1Char('/')
        + CacheFiles::audioName(QStringLiteral("晴天"), QStringLiteral("周杰伦")));
    QVERIFY(audio.open(QIODevice::WriteOnly));
    audio.write(TestAudio::melodyWav(ms));
}

// The saved play queue the player finds as it starts.
void writeQueue(const QString &cacheDir, const QByteArray &json)
{
    QFile queue(cacheDir + QStringLiteral("/playlist_cache.json"));
    QVERIFY(queue.open(QIODevice::WriteOnly));
    queue.write(json);
}

void startPlayer(QProcess &player, const PrivateSessionBus &bus)
{
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    player.setProcessEnvironment(variables);
    player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
    QVERIFY(player.waitForStarted(10000));
}

bool mapsPlayerLibrary(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv");
}

// The player's MPRIS interface, as a media-key daemon calls it.
class Mpris
{
public:
    explicit Mpris(PrivateSessionBus &bus)
        : m_keys(bus.connect(QStringLiteral("media-keys")))
    { }

    bool registered() const { return m_keys.interface()->isServiceRegistered(name).value(); }

    QDBusMessage call(const QString &method, const QVariantList &arguments = {},
        const QString &interface = QStringLiteral("org.mpris.MediaPlayer2.Player")) const
    {
        QDBusMessage message
            = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_keys.asyncCall(message);
        return QTest::qWaitFor([&] { return pending.isFinished(); }, 5000) ? pending.reply() : QDBusMessage();
    }

    QVariant property(const QString &property) const
    {
        const QDBusMessage reply = call(QStringLiteral("Get"),
            { QStringLiteral("org.mpris.MediaPlayer2.Player"), property },
            QStringLiteral("org.freedesktop.DBus.Properties"));
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QVariantMap metadata() const
    {
        return qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")).value<QDBusArgument>());
    }

    // Whether the song has been heard past the point. The player carries its position on from mpv's last report, and
    // a report handled late on a busy machine can put the next call's answer a few tens of milliseconds below this
    // one's: once past, the song has played past.
    bool playedPast(qint64 positionUs)
    {
        m_furthestUs = qMax(m_furthestUs, property(QStringLiteral("Position")).toLongLong());
        return m_furthestUs > positionUs;
    }

private:
    static inline const QString name = QStringLiteral("org.mpris.MediaPlayer2.korvelmusic");
    QDBusConnection m_keys;
    qint64 m_furthestUs = 0;
};

} // namespace

class TestStartupRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastSongIsRestoredOnceAfterStart()
    {
        TestHttpServer service;
        QVERIFY(service.listen());
        const TestEnvironment environment(service.url(QStringLiteral("/api")));
        writeQueue(environment.cacheDir(),
            R"({"currentIndex":1,"percent":0.5,"playlist":[{"songhash":"s0","title":"a"},)"
            R"({"songhash":"s1","title":"b"}]})");
        int restoreRequests = 0;
        connect(&service, &TestHttpServer::requestReceived, this, [&](const TestHttpRequest &request) {
            if (request.path == QLatin1String("/api/song/url"))
                restoreRequests += request.queryValue(QStringLiteral("hash")) == QLatin1String("s1") ? 1 : 100;
        });

        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QStringLiteral(KORVEL_PLAYER_BINARY), {});
        QVERIFY(player.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(restoreRequests, 1, 20000);
        QTRY_COMPARE(service.requestCount(QStringLiteral("/api/search/lyric")), 1);
        QTest::qWait(1500);
        QCOMPARE(restoreRequests, 1);
        player.kill();
        player.waitForFinished(5000);
    }

    // A start that puts the last song back paused opens no player library: the song shows its length and place,
    // and the library (with the ~170 libraries it brings) is mapped only once the song is played.
    // The catalogue's length is the one shown until the song plays; the decoder's (a little longer here) then.
    void restoredSongWaitsForPlayWithoutThePlayerLibrary_data()
    {
        QTest::addColumn<QByteArray>("percent");
        QTest::addColumn<qint64>("shownPositionMs");
        QTest::newRow("middle") << QByteArray("0.5") << qint64(4000);
        QTest::newRow("a quarter in") << QByteArray("0.25") << qint64(2000);
    }

    void restoredSongWaitsForPlayWithoutThePlayerLibrary()
    {
        QFETCH(QByteArray, percent);
        QFETCH(qint64, shownPositionMs);
        PrivateSessionBus bus;
        QVERIFY2(bus.isRunning(), "dbus-daemon did not start");
        const TestEnvironment environment;
        writeCachedSong(environment, 8400);
        writeQueue(environment.cacheDir(),
            R"({"currentIndex":0,"percent":)" + percent
                + R"(,"playlist":[{"songhash":"s0","title":"晴天","singername":"周杰伦","duration":"00:08"}]})");

        QProcess player;
        startPlayer(player, bus);
        Mpris mpris(bus);
        QTRY_VERIFY_WITH_TIMEOUT(mpris.registered(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            mpris.metadata().value(QStringLiteral("mpris:length")).toLongLong(), qlonglong(8000000), 20000);
        QCOMPARE(mpris.metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("晴天"));
        QCOMPARE(mpris.property(QStringLiteral("Position")).toLongLong(), shownPositionMs * 1000);
        QCOMPARE(mpris.property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        QVERIFY2(!mapsPlayerLibrary(player.processId()), "libmpv is mapped before anything plays");

        QCOMPARE(mpris.call(QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
        // From where it was (the same fraction of the decoder's length), and on.
        QTRY_VERIFY_WITH_TIMEOUT(mpris.playedPast((shownPositionMs + 500) * 1000), 20000);
        QVERIFY(mpris.property(QStringLiteral("Position")).toLongLong() < (shownPositionMs + 3000) * 1000);
        QCOMPARE(mpris.property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QTRY_VERIFY(qAbs(mpris.metadata().value(QStringLiteral("mpris:length")).toLongLong() - 8400000) < 20000);
        QVERIFY(mapsPlayerLibrary(player.processId()));
        player.kill();
        player.waitForFinished(5000);
    }

    // A song not in the audio cache waits without its audio: nothing of it is fetched at start, and Play fetches it
    // and plays it on from where it was.
    void uncachedSongIsFetchedOnlyOncePlayed()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isRunning(), "dbus-daemon did not start");
        TestMusicService service;
        service.addSong(QStringLiteral("s0"), TestAudio::melodyWav(8400));
        service.addLyric(QStringLiteral("s0"), QStringLiteral("[0,8000]<0,8000,0>词"));
        writeQueue(service.environment().cacheDir(),
            R"({"currentIndex":0,"percent":0.5,"playlist":[{"songhash":"s0","title":"晴天","singername":"周杰伦",)"
            R"("duration":"00:08"}]})");

        QProcess player;
        startPlayer(player, bus);
        Mpris mpris(bus);
        QTRY_VERIFY_WITH_TIMEOUT(mpris.registered(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            mpris.metadata().value(QStringLiteral("mpris:length")).toLongLong(), qlonglong(8000000), 20000);
        QCOMPARE(mpris.property(QStringLiteral("Position")).toLongLong(), qlonglong(4000000));
        // The lyric is asked for as the song comes back: its URL and audio would have been asked with it.
        QTRY_COMPARE_WITH_TIMEOUT(service.lyricContentRequests(), 1, 20000);
        QCOMPARE(service.songUrlRequests(), 0);
        QCOMPARE(service.audioRequests(QStringLiteral("s0")), 0);
        QVERIFY2(!mapsPlayerLibrary(player.processId()), "libmpv is mapped before anything plays");

        QCOMPARE(mpris.call(QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(mpris.playedPast(4500000), 20000);
        QVERIFY(mpris.property(QStringLiteral("Position")).toLongLong() < 7000000);
        QCOMPARE(mpris.property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QCOMPARE(service.songUrlRequests(), 1);
        QVERIFY(service.audioRequests(QStringLiteral("s0")) >= 1);
        player.kill();
        player.waitForFinished(5000);
    }

    // Media-key daemons and playerctl call as soon as the name shows up, before the last song is back.
    void playAsSoonAsTheNameAppearsPlays()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isRunning(), "dbus-daemon did not start");
        const TestEnvironment environment;
        writeCachedSong(environment, 8000);
        writeQueue(environment.cacheDir(),
            R"({"currentIndex":0,"percent":0,"playlist":[{"songhash":"s0","title":"晴天","singername":"周杰伦",)"
            R"("duration":"00:08"}]})");

        QProcess player;
        startPlayer(player, bus);
        Mpris mpris(bus);
        QTRY_VERIFY_WITH_TIMEOUT(mpris.registered(), 20000);
        QCOMPARE(mpris.call(QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
        const auto property = [&](const QString &name) { return mpris.property(name); };
        // Well past the restore, which puts the song back paused half a second into the run: still playing.
        QTRY_VERIFY_WITH_TIMEOUT(mpris.playedPast(1500000), 20000);
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        player.kill();
        player.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestStartupRestore)
#include "tst_startuprestore.moc"
