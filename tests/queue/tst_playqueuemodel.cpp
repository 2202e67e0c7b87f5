// PlayQueue as a list model, under QAbstractItemModelTester: its rows and roles, the current row through every
// change, the play order's next and previous song in each play mode, and the queue cache file it writes and reads.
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

PlayOrder::Mode modeNamed(const QString &name)
{
    return PlayOrder::modeFromKey(name);
}

// Runs a script on the queue: "n" (下一首), "p" (上一首), "e" (the song ended), "+x" (adds song x at the end), "-x"
// (removes song x), "?" (is there a next song), or a mode's key. Moving steps write the song that becomes current
// ("." where none follows: it stays); "?" writes "y" or "n". The steps' outputs are joined by spaces.
QString runScript(PlayQueue &queue, const QString &script)
{
    QStringList heard;
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int row = -2;
        if (step == QLatin1String("n"))
            row = queue.nextRow();
        else if (step == QLatin1String("p"))
            row = queue.previousRow();
        else if (step == QLatin1String("e"))
            row = queue.nextRow(PlayOrder::Reason::SongEnded);
        else if (step == QLatin1String("?"))
            heard << (queue.hasNext() ? QStringLiteral("y") : QStringLiteral("n"));
        else if (step.startsWith(QLatin1Char('+')))
            queue.append(song(step.mid(1)));
        else if (step.startsWith(QLatin1Char('-')))
            queue.removeRow(queue.rowOf(step.mid(1)));
        else
            queue.setPlayMode(modeNamed(step));
        if (row == -2)
            continue;
        if (row >= 0)
            queue.setCurrentRow(row);
        heard << (row >= 0 ? queue.at(row).songhash : QStringLiteral("."));
    }
    return heard.join(QLatin1Char(' '));
}

// The songs heard from now on, one per song end, `count` of them.
QStringList heardOnEnds(PlayQueue &queue, int count)
{
    QStringList heard;
    for (int i = 0; i < count; ++i) {
        const int row = queue.nextRow(PlayOrder::Reason::SongEnded);
        if (row < 0)
            break;
        queue.setCurrentRow(row);
        heard << queue.at(row).songhash;
    }
    return heard;
}

// "3,0,2" as rows.
QList<int> rowsOf(const QString &text)
{
    QList<int> rows;
    for (const QString &row : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows << row.toInt();
    return rows;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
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
        QTest::newRow("move the current song down") << "abcd" << 1 << "move"
                                                    << "1>3"
                                                    << "acdb" << 3;
        QTest::newRow("move the current song to the top") << "abcd" << 2 << "move"
                                                          << "2>0"
                                                          << "cabd" << 0;
        QTest::newRow("move an earlier song past the current") << "abcd" << 2 << "move"
                                                               << "0>3"
                                                               << "bcda" << 1;
        QTest::newRow("move a later song before the current") << "abcd" << 1 << "move"
                                                              << "3>0"
                                                              << "dabc" << 2;
        QTest::newRow("move onto the current row") << "abcd" << 1 << "move"
                                                   << "0>1"
                                                   << "bacd" << 0;
        QTest::newRow("move around the current") << "abcde" << 2 << "move"
                                                 << "3>4"
                                                 << "abced" << 2;
        QTest::newRow("move without a current song") << "abc" << -1 << "move"
                                                     << "0>2"
                                                     << "bca" << -1;
        QTest::newRow("move outside") << "abc" << 1 << "move"
                                      << "0>3"
                                      << "abc" << 1;
        QTest::newRow("move onto itself") << "abc" << 1 << "move"
                                          << "2>2"
                                          << "abc" << 1;
        QTest::newRow("remove rows around the current") << "abcdef" << 3 << "remove rows"
                                                        << "5,0,2,1"
                                                        << "de" << 0;
        QTest::newRow("remove rows with the current") << "abcdef" << 3 << "remove rows"
                                                      << "3,4"
                                                      << "abcf" << -1;
        QTest::newRow("remove rows twice over and outside") << "abcd" << 2 << "remove rows"
                                                            << "1,1,7,-1"
                                                            << "acd" << 1;
        QTest::newRow("remove every row") << "abc" << 0 << "remove rows"
                                          << "0,1,2"
                                          << "" << -1;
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
        QTest::newRow("play all over the current song") << "abc" << 1 << "play all"
                                                        << "xbay"
                                                        << "xbay" << -1;
        QTest::newRow("play all with repeats") << "abc" << -1 << "play all"
                                               << "xyxzy"
                                               << "xyz" << -1;
        QTest::newRow("play all into an empty queue") << "" << -1 << "play all"
                                                      << "ab"
                                                      << "ab" << -1;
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
        else if (change == QLatin1String("move"))
            QCOMPARE(queue.moveRow(argument.section(QLatin1Char('>'), 0, 0).toInt(),
                                   argument.section(QLatin1Char('>'), 1, 1).toInt()),
                     after != before);
        else if (change == QLatin1String("remove rows"))
            QCOMPARE(queue.removeRows(rowsOf(argument)).removed, int(before.size() - after.size()));
        else if (change == QLatin1String("clear"))
            queue.clear();
        else if (change == QLatin1String("replace"))
            queue.replace(songs(argument));
        else if (change == QLatin1String("play all"))
            QCOMPARE(queue.replaceWithNoneCurrent(songs(argument)), int(after.size()));

        QCOMPARE(hashesOf(queue), after);
        QCOMPARE(queue.rowCount(), int(after.size()));
        QCOMPARE(queue.count(), int(after.size()));
        QCOMPARE(counts.count(), after.size() == before.size() ? 0 : 1);
        QCOMPARE(queue.currentRow(), currentAfter);
        QCOMPARE(currents.count(), currentAfter == currentBefore ? 0 : 1);
        if (currentAfter >= 0 && change != QLatin1String("replace"))
            QCOMPARE(queue.currentSong()->songhash, before.mid(currentBefore, 1)); // the same song stays current
    }

    // Removing the current song with others: the song the mode gives after it among those left, or none.
    void removedCurrentSongIsFollowed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("following"); // "" where none follows
        // The queue is "abcde".
        QTest::newRow("列表循环: the song after it") << "loop" << 1 << "1" << "c";
        QTest::newRow("列表循环: past the removed ones") << "loop" << 1 << "1,2,3" << "e";
        QTest::newRow("列表循环: the ones before go too") << "loop" << 2 << "0,2" << "d";
        QTest::newRow("列表循环: round from the last") << "loop" << 4 << "4" << "a";
        QTest::newRow("列表循环: the end and the first") << "loop" << 3 << "0,3,4" << "b";
        QTest::newRow("单曲循环: the next, not itself") << "repeatOne" << 2 << "2" << "d";
        QTest::newRow("顺序播放: the song after it") << "sequential" << 0 << "0" << "b";
        QTest::newRow("顺序播放: stops after the last") << "sequential" << 4 << "4" << "";
        QTest::newRow("顺序播放: the rest of the queue") << "sequential" << 2 << "2,3,4" << "";
        QTest::newRow("every song") << "loop" << 2 << "0,1,2,3,4" << "";
    }

    void removedCurrentSongIsFollowed()
    {
        QFETCH(QString, mode);
        QFETCH(int, current);
        QFETCH(QString, rows);
        QFETCH(QString, following);
        PlayQueue queue;
        fill(queue, QStringLiteral("abcde"), current);
        queue.setPlayMode(modeNamed(mode));
        const PlayQueue::Removal removal = queue.removeRows(rowsOf(rows));
        QVERIFY(removal.currentRemoved);
        QCOMPARE(queue.currentRow(), -1);
        QCOMPARE(removal.following >= 0 ? queue.at(removal.following).songhash : QString(), following);
    }

    // In 随机播放 the removed song's successor in the shuffled order follows, past removed ones, and the order goes
    // on from there.
    void removedCurrentSongIsFollowedInTheShuffledOrder()
    {
        PlayQueue queue;
        fill(queue, QStringLiteral("abcdefgh"), 3);
        queue.setPlayMode(PlayOrder::Mode::Shuffle);
        const QStringList order = queue.playOrder().shuffled();
        QCOMPARE(order.first(), QStringLiteral("d"));
        const PlayQueue::Removal removal
            = queue.removeRows({ queue.rowOf(order.at(0)), queue.rowOf(order.at(1)), queue.rowOf(order.at(5)) });
        QCOMPARE(removal.removed, 3);
        QVERIFY(removal.currentRemoved);
        QCOMPARE(queue.at(removal.following).songhash, order.at(2));
        queue.setCurrentRow(removal.following);
        QCOMPARE(heardOnEnds(queue, 3), (QStringList { order.at(3), order.at(4), order.at(6) }));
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

    // The four modes over next, previous, a song's end, the queue's end, adding and removing songs and changing the
    // mode on the way.
    void playModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("heard");
        // The queue is "abcd".
        QTest::newRow("列表循环: wraps at both ends") << "loop" << 3 << "? n p p e e" << "y a d c d a";
        QTest::newRow("列表循环: the end of a song goes on") << "loop" << 1 << "e e" << "c d";
        QTest::newRow("单曲循环: the song starts again") << "repeatOne" << 1 << "e e ?" << "b b y";
        QTest::newRow("单曲循环: next and previous move") << "repeatOne" << 3 << "n p p e" << "a d c c";
        QTest::newRow("单曲循环: no current song") << "repeatOne" << -1 << "e" << "a";
        QTest::newRow("顺序播放: stops after the last") << "sequential" << 2 << "e ? e ? n" << "d n . n .";
        QTest::newRow("顺序播放: next stops too") << "sequential" << 3 << "n" << ".";
        QTest::newRow("顺序播放: previous from the first") << "sequential" << 0 << "p" << "d";
        QTest::newRow("顺序播放: a song added after the last") << "sequential" << 3 << "? +e ? e" << "n y e";
        QTest::newRow("顺序播放: the last removed") << "sequential" << 2 << "? -d ?" << "y n";
        QTest::newRow("列表循环: an earlier song removed") << "loop" << 2 << "-a n n" << "d b";
        QTest::newRow("列表循环: the current song removed") << "loop" << 2 << "-c n" << "a";
        QTest::newRow("顺序播放 turned off at the end") << "sequential" << 3 << "e loop e" << ". a";
        QTest::newRow("单曲循环 turned off and on") << "repeatOne" << 0 << "e loop e repeatOne e" << "a b b";
        QTest::newRow("随机播放 off: queue order from the current song")
            << "shuffle" << 1 << "loop n n" << "c d";
        QTest::newRow("随机播放: one song") << "shuffle" << 0 << "-b -c -d e e p" << "a a a";
        QTest::newRow("随机播放: every song removed") << "shuffle" << 0 << "-a -b -c -d n p ?" << ". . n";
    }

    void playModes()
    {
        QFETCH(QString, mode);
        QFETCH(int, current);
        QFETCH(QString, script);
        QFETCH(QString, heard);
        PlayQueue queue;
        fill(queue, QStringLiteral("abcd"), current);
        queue.setPlayMode(modeNamed(mode));
        QCOMPARE(queue.playMode(), modeNamed(mode));
        QCOMPARE(runScript(queue, script), heard);
    }

    // The play-mode button goes round the four modes; the store's keys read back, and anything else is 列表循环.
    void modeKeys()
    {
        PlayOrder::Mode mode = PlayOrder::Mode::Loop;
        QStringList keys;
        for (int i = 0; i < 5; ++i) {
            keys << PlayOrder::modeKey(mode);
            QCOMPARE(PlayOrder::modeFromKey(keys.last()), mode);
            mode = PlayOrder::following(mode);
        }
        QCOMPARE(keys.join(QLatin1Char(' ')), QStringLiteral("loop repeatOne shuffle sequential loop"));
        QCOMPARE(PlayOrder::modeFromKey(QStringLiteral("Shuffle")), PlayOrder::Mode::Loop);
        QCOMPARE(PlayOrder::modeFromKey(QString()), PlayOrder::Mode::Loop);
    }

    void shuffleCoversEverySongOnce_data()
    {
        QTest::addColumn<QString>("hashes");
        QTest::addColumn<int>("current");
        QTest::newRow("two") << "ab" << 0;
        QTest::newRow("nine, from the middle") << "abcdefghi" << 4;
        QTest::newRow("nine, no current song") << "abcdefghi" << -1;
    }

    // The current song first, then every other song once; so does the next round, from the song heard last.
    void shuffleCoversEverySongOnce()
    {
        QFETCH(QString, hashes);
        QFETCH(int, current);
        const QStringList all = sorted(hashes.split(QString(), Qt::SkipEmptyParts));
        for (int attempt = 0; attempt < 20; ++attempt) {
            PlayQueue queue;
            fill(queue, hashes, current);
            queue.setPlayMode(PlayOrder::Mode::Shuffle);
            QStringList round;
            if (current >= 0) {
                QCOMPARE(queue.playOrder().shuffled().first(), queue.at(current).songhash);
                round << queue.at(current).songhash;
            }
            round << heardOnEnds(queue, int(all.size()) - int(round.size()));
            QCOMPARE(sorted(round), all);
            // The next round begins with the song heard last, as the current song, then covers the others.
            const QStringList second = heardOnEnds(queue, int(all.size()) - 1);
            QCOMPARE(sorted(second + QStringList { round.last() }), all);
        }
    }

    // 上一首 goes back through the songs heard, also past a song picked out of order, and 下一首 comes forward again.
    void shufflePreviousGoesBackThroughWhatWasHeard()
    {
        PlayQueue queue;
        fill(queue, QStringLiteral("abcdefgh"), 0);
        queue.setPlayMode(PlayOrder::Mode::Shuffle);
        QStringList heard { QStringLiteral("a") };
        heard << heardOnEnds(queue, 3);
        const QString picked = queue.playOrder().shuffled().last(); // not heard yet
        queue.setCurrentRow(queue.rowOf(picked));
        heard << picked;
        QStringList back;
        for (int i = 0; i < 4; ++i) {
            const int row = queue.previousRow();
            queue.setCurrentRow(row);
            back.prepend(queue.at(row).songhash);
        }
        QCOMPARE(back, heard.mid(0, 4));
        QCOMPARE(queue.at(queue.previousRow()).songhash, QStringLiteral("a")); // the first heard: stays there
        QStringList forward;
        for (int i = 0; i < 4; ++i) {
            queue.setCurrentRow(queue.nextRow());
            forward << queue.currentSong()->songhash;
        }
        QCOMPARE(forward, heard.mid(1));
        // The rest of the round: the songs not heard yet, once each.
        QStringList rest = heardOnEnds(queue, 3);
        QCOMPARE(sorted(rest + heard), sorted(QStringLiteral("abcdefgh").split(QString(), Qt::SkipEmptyParts)));
    }

    // Songs added land in what is left to hear, at random places; a song removed is not heard; the heard ones stay
    // heard.
    void shuffleFollowsAddedAndRemovedSongs()
    {
        bool addedNotLast = false;
        for (int attempt = 0; attempt < 20; ++attempt) {
            PlayQueue queue;
            fill(queue, QStringLiteral("abcdef"), 0);
            queue.setPlayMode(PlayOrder::Mode::Shuffle);
            const QStringList heard = QStringList { QStringLiteral("a") } + heardOnEnds(queue, 2);
            const QStringList order = queue.playOrder().shuffled();
            const QString unheard = order.at(4);
            queue.removeRow(queue.rowOf(unheard));
            queue.append(song(QStringLiteral("x")));
            queue.insertNext(song(QStringLiteral("y")));
            QCOMPARE(queue.currentSong()->songhash, heard.last());
            const QStringList rest = heardOnEnds(queue, 4);
            QStringList expected = QStringLiteral("abcdefxy").split(QString(), Qt::SkipEmptyParts);
            expected.removeAll(unheard);
            QCOMPARE(sorted(heard + rest), sorted(expected));
            addedNotLast = addedNotLast || rest.last() != QLatin1String("x");
        }
        QVERIFY(addedNotLast); // not simply put at the end
    }

    // The shuffled order is saved with the queue and goes on where it was after reading it back.
    void shuffledOrderSurvivesARestart()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("playlist_cache.json"));
        PlayQueue queue;
        fill(queue, QStringLiteral("abcdefghij"), 2);
        queue.setPlayMode(PlayOrder::Mode::Shuffle);
        const QStringList heard = QStringList { QStringLiteral("c") } + heardOnEnds(queue, 3);
        QVERIFY(queue.save(path, queue.currentRow(), 0.5));

        PlayQueue::Stored stored;
        QCOMPARE(PlayQueue::load(path, stored), PlayQueue::LoadResult::Loaded);
        PlayQueue restarted;
        restarted.setPlayMode(PlayOrder::Mode::Shuffle);
        restarted.replace(stored.songs);
        restarted.restoreOrder(stored.shuffled, stored.heard);
        restarted.setCurrentRow(stored.currentRow);
        QCOMPARE(restarted.playOrder().shuffled(), queue.playOrder().shuffled());
        QCOMPARE(restarted.at(restarted.previousRow()).songhash, heard.at(2));
        QCOMPARE(heardOnEnds(restarted, 6), heardOnEnds(queue, 6));

        // Not shuffling, the file holds no order.
        queue.setPlayMode(PlayOrder::Mode::Loop);
        QVERIFY(queue.save(path, 0, 0));
        QCOMPARE(PlayQueue::load(path, stored), PlayQueue::LoadResult::Loaded);
        QVERIFY(stored.shuffled.isEmpty());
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
