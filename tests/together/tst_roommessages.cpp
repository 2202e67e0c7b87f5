// The room protocol's rules read alone: song lengths, member URLs, play flags, and the chat and activity feed.
#include "net/serviceurl.h"
#include "together/roomfeed.h"
#include "together/roomprotocol.h"

#include <QTest>

namespace {

QJsonObject activity(qint64 time, const QString &userid, const QString &message)
{
    return { { QStringLiteral("time"), time }, { QStringLiteral("userid"), userid },
        { QStringLiteral("nickname"), userid }, { QStringLiteral("message"), message } };
}

RoomFeed::Chat chat(const QString &userid, const QString &message, qint64 time = 1700000000)
{
    return { userid, QStringLiteral("昵称"), QStringLiteral("https://a.example/x.png"), message, time };
}

QString field(const QVariant &entry, const char *key)
{
    return entry.toMap().value(QLatin1String(key)).toString();
}

} // namespace

class TestRoomMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void songLength_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("m:ss") << "3:45" << qint64(225000);
        QTest::newRow("seconds") << "225" << qint64(225000);
        QTest::newRow("fractional seconds") << "1.5" << qint64(1500);
        QTest::newRow("two colons") << "1:02:03" << qint64(0);
        QTest::newRow("not a number") << "long" << qint64(0);
        QTest::newRow("empty part") << ":30" << qint64(30000);
        QTest::newRow("empty") << "" << qint64(0);
    }

    void songLength()
    {
        QFETCH(QString, duration);
        QFETCH(qint64, lengthMs);
        QCOMPARE(RoomProtocol::songLengthMs(duration), lengthMs);
    }

    void onlyWebUrlsFromMembers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("kept");
        QTest::newRow("http") << "http://127.0.0.1:3950/media/audio/A.wav" << true;
        QTest::newRow("https") << "https://cdn.example/c.png" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.example/c.png" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("resource") << "qrc:/image/touxi.jpg" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("bare path") << "/etc/passwd" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyWebUrlsFromMembers()
    {
        QFETCH(QString, url);
        QFETCH(bool, kept);
        QCOMPARE(Net::webUrlOrEmpty(url), kept ? url : QString());
        const RoomProtocol::SongInfo song
            = RoomProtocol::readSongInfo({ { QStringLiteral("song_url"), url }, { QStringLiteral("cover_url"), url } });
        QCOMPARE(song.songUrl, kept ? url : QString());
        QCOMPARE(song.coverUrl, kept ? url : QString());
    }

    void playFlag_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("playing");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("other number") << QJsonValue(2) << true;
        QTest::newRow("text") << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }

    void playFlag()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, playing);
        QCOMPARE(RoomProtocol::readFlag(value), playing);
    }

    void requestEnvelope()
    {
        QCOMPARE(RoomProtocol::toText(RoomProtocol::request(QStringLiteral("u1"), RoomProtocol::SongList)),
            QStringLiteral("{\"action\":208,\"userid\":\"u1\"}"));
        QCOMPARE(RoomProtocol::toText(RoomProtocol::request(QStringLiteral("u1"), RoomProtocol::Chat,
                     { { QStringLiteral("message"), QStringLiteral("hi") } })),
            QStringLiteral("{\"action\":300,\"params\":{\"message\":\"hi\"},\"userid\":\"u1\"}"));
        QVERIFY(RoomProtocol::parseObject(QStringLiteral("[1]")).isEmpty());
        QVERIFY(RoomProtocol::parseObject(QStringLiteral("not json")).isEmpty());
    }

    void serverCopyReplacesTheEcho()
    {
        RoomFeed feed;
        feed.addLocalEcho(chat(QStringLiteral("me"), QStringLiteral("你好")));
        feed.addChat(chat(QStringLiteral("other"), QStringLiteral("你好")));
        feed.addChat(chat(QStringLiteral("me"), QStringLiteral("你好"), 1700000099));
        QCOMPARE(feed.entries().size(), 2);
        QCOMPARE(feed.entries().at(0).toMap().value(QStringLiteral("time")).toLongLong(), 1700000099);
        QVERIFY(!feed.entries().at(0).toMap().contains(QStringLiteral("_local")));
        // Only once: a second copy is a new message.
        feed.addChat(chat(QStringLiteral("me"), QStringLiteral("你好")));
        QCOMPARE(feed.entries().size(), 3);
    }

    void anEchoBuriedUnderFiveEntriesIsNotReplaced()
    {
        RoomFeed feed;
        feed.addLocalEcho(chat(QStringLiteral("me"), QStringLiteral("早")));
        for (int i = 0; i < RoomFeed::echoSearchDepth; ++i)
            feed.addChat(chat(QStringLiteral("other"), QString::number(i)));
        feed.addChat(chat(QStringLiteral("me"), QStringLiteral("早")));
        QCOMPARE(feed.entries().size(), 7);
        QVERIFY(feed.entries().first().toMap().value(QStringLiteral("_local")).toBool());
    }

    void hostileAvatarsAreDropped()
    {
        RoomFeed feed;
        RoomFeed::Chat hostile = chat(QStringLiteral("x"), QStringLiteral("m"));
        hostile.avatarUrl = QStringLiteral("file:///home/user/.ssh/id_rsa");
        feed.addChat(hostile);
        QCOMPARE(field(feed.entries().last(), "avatarUrl"), QString());
        QJsonObject action = activity(1, QStringLiteral("x"), QStringLiteral("m"));
        action.insert(QStringLiteral("avatar_url"), QStringLiteral("qrc:/image/evil.png"));
        feed.addActivity({ action });
        QCOMPARE(field(feed.entries().last(), "avatar_url"), QString());
    }

    void activityIsAddedOnceInTimeOrder()
    {
        RoomFeed feed;
        const QJsonArray newestFirst { activity(3, QStringLiteral("b"), QStringLiteral("third")),
            activity(2, QStringLiteral("a"), QStringLiteral("second")),
            activity(1, QStringLiteral("a"), QStringLiteral("first")) };
        QVERIFY(feed.addActivity(newestFirst));
        QVERIFY(!feed.addActivity(newestFirst));
        QCOMPARE(feed.entries().size(), 3);
        QCOMPARE(field(feed.entries().at(0), "message"), QStringLiteral("first"));
        QCOMPARE(field(feed.entries().at(2), "message"), QStringLiteral("third"));
        QCOMPARE(field(feed.entries().at(2), "type"), QStringLiteral("action"));
    }

    void activityKeepsTheNewest200()
    {
        RoomFeed feed;
        for (int i = 0; i < 190; ++i)
            feed.addChat(chat(QStringLiteral("u"), QString::number(i)));
        QJsonArray batch;
        for (int i = 14; i >= 0; --i)
            batch.append(activity(100 + i, QStringLiteral("u"), QStringLiteral("a%1").arg(i)));
        QVERIFY(feed.addActivity(batch));
        QCOMPARE(feed.entries().size(), RoomFeed::maxActivityEntries);
        QCOMPARE(field(feed.entries().first(), "message"), QStringLiteral("5"));
        QCOMPARE(field(feed.entries().last(), "message"), QStringLiteral("a14"));
    }
};

QTEST_GUILESS_MAIN(TestRoomMessages)
#include "tst_roommessages.moc"
