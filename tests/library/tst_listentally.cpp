// When a song counts as heard for the play history: ten seconds of listening or its end, seeks not counted, once per
// play, again when it starts over.
#include "library/listentally.h"

#include <QSignalSpy>
#include <QTest>

namespace {

SongInfo song(const QString &hash)
{
    return makeSongInfo(QStringLiteral("歌曲") + hash, hash, QString(), QString(), QString(), QString());
}

// Position reports every 100 ms from `from` to `to`, as a playing song gives them.
void play(ListenTally &tally, const SongInfo &s, qint64 from, qint64 to)
{
    for (qint64 position = from; position <= to; position += 100)
        tally.advance(&s, position);
}

QStringList heardHashes(const QSignalSpy &spy)
{
    QStringList hashes;
    for (const QList<QVariant> &arguments : spy)
        hashes << arguments.at(0).value<SongInfo>().songhash;
    return hashes;
}

} // namespace

class TestListenTally : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<SongInfo>("SongInfo"); }

    void heardAfterTenSecondsOnce()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        play(tally, a, 0, 9900);
        QCOMPARE(heard.count(), 0);
        play(tally, a, 10000, 10000);
        QCOMPARE(heardHashes(heard), QStringList({ "a" }));
        play(tally, a, 10100, 30000);
        tally.reachedEnd();
        QCOMPARE(heard.count(), 1);
    }

    void seeksDoNotCount()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        play(tally, a, 0, 3000);
        play(tally, a, 60000, 63000); // a seek forward, then three more seconds
        play(tally, a, 120000, 123000);
        QCOMPARE(heard.count(), 0);
        play(tally, a, 123100, 124200);
        QCOMPARE(heard.count(), 1);
    }

    void shortSongHeardAtItsEnd()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        tally.reachedEnd(); // nothing played yet
        QCOMPARE(heard.count(), 0);
        play(tally, a, 0, 4000);
        tally.reachedEnd();
        QCOMPARE(heardHashes(heard), QStringList({ "a" }));
    }

    void anotherSongCountsAfresh()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        const SongInfo b = song("b");
        play(tally, a, 0, 8000);
        play(tally, b, 8100, 12000); // b plays from where the room was, 8.1 s in
        QCOMPARE(heard.count(), 0);
        play(tally, b, 12100, 18100);
        QCOMPARE(heardHashes(heard), QStringList({ "b" }));
    }

    void startingOverIsAnotherPlay()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        play(tally, a, 0, 12000);
        play(tally, a, 0, 12000);
        QCOMPARE(heardHashes(heard), QStringList({ "a", "a" }));
    }

    void songThatLeftTheQueuePlaysOn()
    {
        ListenTally tally;
        QSignalSpy heard(&tally, &ListenTally::heard);
        const SongInfo a = song("a");
        play(tally, a, 0, 5000);
        for (qint64 position = 5100; position <= 11000; position += 100)
            tally.advance(nullptr, position);
        QCOMPARE(heardHashes(heard), QStringList({ "a" }));
    }
};

QTEST_GUILESS_MAIN(TestListenTally)
#include "tst_listentally.moc"
