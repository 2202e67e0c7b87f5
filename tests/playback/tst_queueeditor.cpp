// The user's edits of the queue that plays, on their own: each edit of the user's queue reaches the queue cache file
// (read back as the next start reads it), and edits of a room's queue never do.
#include "playbacktesting.h"
#include "testenvironment.h"

#include "playback/queueeditor.h"
#include "player/playprogress.h"
#include "queue/playqueues.h"
#include "queue/queuesaver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Edit = std::function<void(QueueEditor &)>;

} // namespace

// QFETCH and addColumn can only carry a type that Qt's meta-type system knows. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Edit)

class TestQueueEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row too, so a queue file written by one row can't be
    // read back by the next or break its check that no file exists.
    void init() { m_environment.clearCache(); }

    void eachEditOfTheUsersQueueIsKept_data()
    {
        // Each edit starts from the queue a, b, c with row 1 (b) current; the expected lists and
        // rows below follow from that.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("keptRow");
        QTest::addColumn<bool>("changes");
        QTest::newRow("added at the end")
            << Edit([](QueueEditor &e) { e.append(PlaybackTesting::songRecord(QStringLiteral("d"))); })
            << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") } << 1
            << true;
        QTest::newRow("added after the current song")
            << Edit([](QueueEditor &e) { e.insertNext(PlaybackTesting::songRecord(QStringLiteral("d"))); })
            << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("c") } << 1
            << true;
        // The empty list and -1 only fill the columns: with changes false the test returns before
        // comparing them.
        QTest::newRow("a song queued already is not added again")
            << Edit([](QueueEditor &e) { e.append(PlaybackTesting::songRecord(QStringLiteral("a"))); }) << QStringList() << -1 << false;
        // Removing row 0 moves b from row 1 to row 0, so the kept row is 0 though the current song
        // is the same.
        QTest::newRow("an earlier row removed: the current song keeps its place")
            << Edit([](QueueEditor &e) { e.remove(0); }) << QStringList { QStringLiteral("b"), QStringLiteral("c") }
            << 0 << true;
        // An emptied queue is written as well: the file must load successfully and give no songs
        // and no current row.
        QTest::newRow("cleared") << Edit([](QueueEditor &e) { e.clear(); }) << QStringList() << -1 << true;
        // The list x, b, x is kept as x, b. No row is current afterwards, even though b was
        // current before and is in the new list.
        QTest::newRow("replaced by 播放全部, a repeated song once")
            << Edit([](QueueEditor &e) {
                   e.replaceAll({ PlaybackTesting::songRecord(QStringLiteral("x")),
                       PlaybackTesting::songRecord(QStringLiteral("b")),
                       PlaybackTesting::songRecord(QStringLiteral("x")) });
               })
            << QStringList { QStringLiteral("x"), QStringLiteral("b") } << -1 << true;
    }

    void eachEditOfTheUsersQueueIsKept()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, kept);
        QFETCH(int, keptRow);
        QFETCH(bool, changes);
        PlayQueues queues;
        PlayProgress progress;
        QueueEditor editor(queues, progress);
        // Filled directly rather than through the editor, so that the edit under test is the first
        // thing that can write the file.
        for (const QString &hash : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") })
            queues.local().append(PlaybackTesting::songRecord(hash));
        queues.local().setCurrentRow(1);
        // Made after the setup, so it counts signals from the edit alone.
        QSignalSpy changed(&editor, &QueueEditor::changed);

        edit(editor);
        if (!changes) {
            // Nothing changed: nothing is written.
            QCOMPARE(changed.count(), 0);
            QVERIFY(!QFile::exists(QueueSaver::path()));
            return;
        }
        QCOMPARE(changed.count(), 1);
        PlayQueue readBack;
        const QueueSaver::Loaded loaded = QueueSaver::load(readBack);
        QVERIFY(loaded.songs);
        QCOMPARE(readBack.hashes(), kept);
        QCOMPARE(loaded.currentRow, keptRow);
    }

    // In a room the edits go to the room's mirror; the file still holds the user's own queue.
    void editsOfARoomsQueueAreNeverWritten()
    {
        PlayQueues queues;
        PlayProgress progress;
        QueueEditor editor(queues, progress);
        queues.local().append(PlaybackTesting::songRecord(QStringLiteral("mine")));
        // Puts the user's queue on disk first, giving the room edits something they could wrongly
        // overwrite.
        editor.save();
        queues.setRoomPlays(true);
        QSignalSpy roomChanged(&editor, &QueueEditor::roomQueueChanged);

        editor.append(PlaybackTesting::songRecord(QStringLiteral("theirs")));
        QCOMPARE(roomChanged.count(), 1);
        QCOMPARE(queues.room().hashes(), QStringList { QStringLiteral("theirs") });
        // This empties the room's queue, so the clear that follows runs on an empty one; neither
        // may touch the file.
        editor.remove(0);
        editor.clear();
        PlayQueue readBack;
        QVERIFY(QueueSaver::load(readBack).songs);
        QCOMPARE(readBack.hashes(), QStringList { QStringLiteral("mine") });
    }

private:
    TestEnvironment m_environment;
};

QTEST_GUILESS_MAIN(TestQueueEditor)
#include "tst_queueeditor.moc"
