// PlayQueue as a list model, under QAbstractItemModelTester: its rows and roles, the current row through every
// change, the play order's next and previous song, and the queue cache file it writes and reads.
#include "queue/playqueue.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PlayQueue::LoadResult)

namespace {

SongInfo song(const QString &hash)
{
    SongInfo info = makeSongInfo(QStringLiteral("歌曲") + hash, hash, QStringLiteral("歌手") + hash,
        QStringLiteral("cover") + hash, QStringLiteral("专辑"), QStringLiteral("03:00"));
    info.url = QStringLiteral("http://127.0.0.1/") + hash;
    info.added_by_nickname = QStringLiteral("nick") + hash;
    return info;
}

// The hashes of "abcde"-like text, one song each.
QList<SongInfo> songs(const QString &hashes)
{
    QList<SongInfo> result;
    for (const QChar hash : hashes)
        result.append(song(hash));
    return result;
}

QString hashesOf(const PlayQueue &queue)
{
    QString result;
    for (const SongInfo &entry : queue.songs())
        result += entry.songhash;
    return result;
}

// A queue of those songs with the given current row.
void fill(PlayQueue &queue, const QString &hashes, int currentRow)
{
    queue.replace(songs(hashes));
    queue.setCurrentRow(currentRow);
}

} // namespace

class TestPlayQueueModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every field of the song record is a role of that very name, holding that field.
    void rolesAreTheSongFields()
    {
        PlayQueue queue;
        QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const SongInfo entry = song(QStringLiteral("a"));
        QVERIFY(queue.append(entry));

        const QMetaObject &record = SongInfo::staticMetaObject;
        const QHash<int, QByteArray> roles = queue.roleNames();
        QCOMPARE(roles.size(), record.propertyCount());
        for (int i = 0; i < record.propertyCount(); ++i) {
            const QMetaProperty field = record.property(i);
            const int role = roles.key(field.name(), -1);
            QVERIFY2(role >= 0, field.name());
            QCOMPARE(queue.data(queue.index(0), role), field.readOnGadget(&entry));
        }
        QCOMPARE(queue.data(queue.index(0), Qt::DisplayRole).toString(), entry.title);
    }

    void changes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("currentBefore");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("currentAfter");

        QTest::newRow("append") << "abc" << 1 << "append"
                                << "d"
                                << "abcd" << 1;
        QTest::newRow("append a queued song") << "abc" << 1 << "append"
                                              << "a"
                                              << "abc" << 1;
        QTest::newRow("next after the current") << "abc" << 1 << "next"
                                                << "d"
                                                << "abdc" << 1;
        QTest::newRow("next without a current") << "abc" << -1 << "next"
                                                << "d"
                                                << "dabc" << -1;
        QTest::newRow("next after the last") << "abc" << 2 << "next"
                                             << "d"
                                             << "abcd" << 2;
        QTest::newRow("next of a queued song") << "abc" << 0 << "next"
                                               << "c"
                                               << "abc" << 0;
        QTest::newRow("remove an earlier song") << "abcd" << 2 << "remove"
                                                << "0"
                                                << "bcd" << 1;
        QTest::newRow("remove the current song") << "abcd" << 2 << "remove"
                                                 << "2"
                                                 << "abd" << -1;
        QTest::newRow("remove a later song") << "abcd" << 2 << "remove"
                                             << "3"
                                             << "abc" << 2;
        QTest::newRow("remove outside") << "abc" << 1 << "remove"
                                        << "3"
                                        << "abc" << 1;
        QTest::newRow("clear") << "abc" << 1 << "clear"
                               << ""
                               << "" << -1;
        QTest::newRow("replace keeps the current song") << "abc" << 1 << "replace"
                                                        << "xbay"
                                                        << "xbay" << 1;
        QTest::newRow("replace moves the current song") << "abc" << 1 << "replace"
                                                        << "bx"
                                                        << "bx" << 0;
        QTest::newRow("replace without the current song") << "abc" << 1 << "replace"
                                                          << "xyz"
                                                          << "xyz" << 1;
    }

    void changes()
    {
        QFETCH(QString, before);
        QFETCH(int, currentBefore);
        QFETCH(QString, change);
        QFETCH(QString, argument);
        QFETCH(QString, after);
        QFETCH(int, currentAfter);
        PlayQueue queue;
        fill(queue, before, currentBefore);
        QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(&queue, &PlayQueue::countChanged);
        QSignalSpy currents(&queue, &PlayQueue::currentRowChanged);

        if (change == QLatin1String("append"))
            QCOMPARE(queue.append(song(argument)), after != before);
        else if (change == QLatin1String("next"))
            QCOMPARE(queue.insertNext(song(argument)), after != before);
        else if (change == QLatin1String("remove"))
            queue.removeRow(argument.toInt());
        else if (change == QLatin1String("clear"))
            queue.clear();
        else if (change == QLatin1String("replace"))
            queue.replace(songs(argument));

        QCOMPARE(hashesOf(queue), after);
        QCOMPARE(queue.rowCount(), int(after.size()));
        QCOMPARE(queue.count(), int(after.size()));
        QCOMPARE(counts.count(), after.size() == before.size() ? 0 : 1);
        QCOMPARE(queue.currentRow(), currentAfter);
        QCOMPARE(currents.count(), currentAfter == currentBefore ? 0 : 1);
        if (currentAfter >= 0 && currentAfter == currentBefore && change != QLatin1String("replace"))
            QCOMPARE(queue.currentSong()->songhash, before.mid(currentBefore, 1)); // the same song stays current
    }

    // A row the queue no longer has is no current song.
    void currentRowOutsideTheQueueIsNoSong()
    {
        PlayQueue queue;
        fill(queue, QStringLiteral("abc"), 2);
        queue.replace(songs(QStringLiteral("xy")));
        QCOMPARE(queue.currentRow(), 2);
        QCOMPARE(queue.currentSong(), nullptr);
    }

    void playOrder_data()
    {
        QTest::addColumn<QString>("hashes");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("middle") << "abc" << 1 << 2 << 0;
        QTest::newRow("last wraps to the first") << "abc" << 2 << 0 << 1;
        QTest::newRow("first wraps to the last") << "abc" << 0 << 1 << 2;
        QTest::newRow("no current song") << "abc" << -1 << 0 << 2;
        QTest::newRow("current row past the end") << "abc" << 5 << 0 << 2;
        QTest::newRow("one song") << "a" << 0 << 0 << 0;
        QTest::newRow("empty") << "" << -1 << -1 << -1;
    }

    void playOrder()
    {
        QFETCH(QString, hashes);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(int, previous);
        PlayQueue queue;
        fill(queue, hashes, current);
        QCOMPARE(queue.nextRow(), next);
        QCOMPARE(queue.previousRow(), previous);
    }

    // A URL or lyric that arrives later reaches its song's row wherever the song stands by then.
    void fetchedFieldsReachTheirRow()
    {
        PlayQueue queue;
        fill(queue, QStringLiteral("abc"), 0);
        QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&queue, &PlayQueue::dataChanged);
        queue.removeRow(0);
        queue.setLyric(QStringLiteral("c"), QStringLiteral("[0,1]<0,1,0>词"));
        queue.setUrl(QStringLiteral("b"), QStringLiteral("http://127.0.0.1/new"));
        queue.setUrl(QStringLiteral("gone"), QStringLiteral("http://127.0.0.1/x"));
        queue.setUrl(QStringLiteral("b"), QStringLiteral("http://127.0.0.1/new")); // no change, no signal

        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { PlayQueue::LyricRole });
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 0);
        QCOMPARE(queue.data(queue.index(0), PlayQueue::UrlRole).toString(), QStringLiteral("http://127.0.0.1/new"));
        QCOMPARE(queue.at(1).lyric, QStringLiteral("[0,1]<0,1,0>词"));
    }

    // The file keeps the format of earlier versions: the songs without lyric and room fields, the row, the fraction.
    void savedFileReadsBack()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("playlist_cache.json"));
        PlayQueue queue;
        fill(queue, QStringLiteral("abc"), 1);
        queue.setLyric(QStringLiteral("a"), QStringLiteral("lyric"));
        QVERIFY(queue.save(path, 1, 0.25));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.keys(),
            (QStringList { QStringLiteral("currentIndex"), QStringLiteral("percent"), QStringLiteral("playlist") }));
        const QJsonObject first = root.value(QStringLiteral("playlist")).toArray().at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("歌曲a"));
        QVERIFY(!first.contains(QStringLiteral("lyric")));
        QVERIFY(!first.contains(QStringLiteral("added_by_nickname")));

        PlayQueue::Stored stored;
        QCOMPARE(PlayQueue::load(path, stored), PlayQueue::LoadResult::Loaded);
        QCOMPARE(stored.songs.size(), 3);
        QCOMPARE(stored.songs.at(2).singername, QStringLiteral("歌手c"));
        QCOMPARE(stored.currentRow, 1);
        QCOMPARE(stored.fraction, 0.25);
    }

    void storedFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<PlayQueue::LoadResult>("result");
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("missing") << QByteArray() << PlayQueue::LoadResult::Missing << 0 << -1;
        QTest::newRow("garbled") << QByteArray("{\"playlist\": [") << PlayQueue::LoadResult::Garbled << 0 << -1;
        QTest::newRow("bare array of an older version")
            << QByteArray("[{\"songhash\":\"a\"},{\"songhash\":\"b\"}]") << PlayQueue::LoadResult::Loaded << 2 << -1;
        QTest::newRow("non-objects skipped")
            << QByteArray("{\"playlist\":[1,{\"songhash\":\"a\"},\"x\"],\"currentIndex\":0}")
            << PlayQueue::LoadResult::Loaded << 1 << 0;
        QTest::newRow("row not a number") << QByteArray("{\"playlist\":[{\"songhash\":\"a\"}],\"currentIndex\":\"0\"}")
                                          << PlayQueue::LoadResult::Loaded << 1 << -1;
    }

    void storedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(PlayQueue::LoadResult, result);
        QFETCH(int, songs);
        QFETCH(int, currentRow);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("playlist_cache.json"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        PlayQueue::Stored stored;
        stored.currentRow = 7;
        QCOMPARE(PlayQueue::load(path, stored), result);
        QCOMPARE(stored.songs.size(), songs);
        QCOMPARE(stored.currentRow, currentRow);
    }
};

QTEST_GUILESS_MAIN(TestPlayQueueModel)
#include "tst_playqueuemodel.moc"
