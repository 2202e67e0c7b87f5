// The streaming source without a player: which bytes have arrived, a read that waits on another thread for bytes
// still on their way, the ends a read can meet, and a read given up.
#include "player/audiostream.h"
#include "player/byteranges.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

using Range = QPair<qint64, qint64>;

// A stream that keeps its bytes in memory and owns that store. A totalSize of -1 stands for a
// length not known yet.
std::shared_ptr<AudioStream> memoryStream(qint64 totalSize)
{
    auto store = std::make_unique<QBuffer>();
    // Opened both ways before it is handed over, since the stream writes arriving bytes into it
    // and reads them back.
    store->open(QIODevice::ReadWrite);
    auto stream = std::make_shared<AudioStream>(std::move(store));
    stream->setTotalSize(totalSize);
    return stream;
}

// Reads on a thread of its own, as the decoder does.
class Reader : public QThread
{
public:
    // Only a reference to the stream is kept, so the stream has to outlive the thread; the tests
    // create it first.
    Reader(AudioStream &stream, qint64 offset, qint64 size)
        : m_stream(stream)
        , m_offset(offset)
        , m_size(size)
    { }
    // Plain members written by the thread: read data and result only after wait() has returned.
    QByteArray data;
    // No read returns -2 in these tests, so it marks one that has not finished, apart from 0 for
    // the song's end and -1 for a failure.
    qint64 result = -2;
    // Atomic because the test looks at it while the thread still runs.
    std::atomic<bool> done { false };
    std::atomic<bool> cancelled { false };

protected:
    void run() override
    {
        // Sized up front as the read's target and not shortened afterwards, so its content counts
        // only when result equals the size asked for.
        data.resize(m_size);
        result = m_stream.readAt(m_offset, data.data(), m_size, &cancelled);
        done = true;
    }

private:
    AudioStream &m_stream;
    qint64 m_offset;
    qint64 m_size;
};

// What the decoder, which reads on a thread of its own, is told.
template <typename Question> auto onAnotherThread(Question question)
{
    decltype(question()) answer {};
    std::unique_ptr<QThread> thread(QThread::create([&] { answer = question(); }));
    thread->start();
    thread->wait();
    return answer;
}

} // namespace

// Lets the "added" column carry a whole list of ranges through QVariant.
Q_DECLARE_METATYPE(QList<Range>)

class TestAudioStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranges_data()
    {
        QTest::addColumn<QList<Range>>("added");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("runEnd");
        QTest::addColumn<qint64>("firstGap");
        QTest::addColumn<qint64>("nextBegin");
        QTest::addColumn<qint64>("arrived");
        QTest::newRow("nothing") << QList<Range> {} << qint64(0) << qint64(0) << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("one run") << QList<Range> { { 0, 100 } } << qint64(40) << qint64(100) << qint64(100)
                                 << qint64(-1) << qint64(100);
        // Byte 100 itself has not arrived, so a run looked up from there ends where it starts.
        QTest::newRow("end is exclusive")
            << QList<Range> { { 0, 100 } } << qint64(100) << qint64(100) << qint64(100) << qint64(-1) << qint64(100);
        // The first gap is sought from the song's start, not from the seek position: 100, although
        // 550 lies in the second run.
        QTest::newRow("a seek far ahead") << QList<Range> { { 0, 100 }, { 500, 600 } } << qint64(550) << qint64(600)
                                          << qint64(100) << qint64(-1) << qint64(200);
        // Nothing has arrived at 300, so the run ends at 300 itself, and the next one begins at
        // 500.
        QTest::newRow("in a hole") << QList<Range> { { 0, 100 }, { 500, 600 } } << qint64(300) << qint64(300)
                                   << qint64(100) << qint64(500) << qint64(200);
        QTest::newRow("touching runs merge") << QList<Range> { { 500, 600 }, { 0, 100 }, { 100, 500 } } << qint64(0)
                                             << qint64(600) << qint64(600) << qint64(-1) << qint64(600);
        // The lengths add up to 300 + 200 + 10 = 510, but only 400 different bytes have arrived.
        QTest::newRow("overlaps count once") << QList<Range> { { 0, 300 }, { 200, 400 }, { 50, 60 } } << qint64(10)
                                             << qint64(400) << qint64(400) << qint64(-1) << qint64(400);
        // The last range swallows three separate runs at once, which must leave a single run of
        // 100 bytes.
        QTest::newRow("one range spans several")
            << QList<Range> { { 10, 20 }, { 30, 40 }, { 50, 60 }, { 0, 100 } } << qint64(0) << qint64(100)
            << qint64(100) << qint64(-1) << qint64(100);
        // A range whose end lies before its begin, as 9 to 3, is ignored just like one of no
        // length.
        QTest::newRow("empty ranges are nothing")
            << QList<Range> { { 5, 5 }, { 9, 3 } } << qint64(5) << qint64(5) << qint64(0) << qint64(-1) << qint64(0);
    }

    void ranges()
    {
        QFETCH(QList<Range>, added);
        QFETCH(qint64, from);
        QFETCH(qint64, runEnd);
        QFETCH(qint64, firstGap);
        QFETCH(qint64, nextBegin);
        QFETCH(qint64, arrived);
        ByteRanges ranges;
        for (const Range &range : added)
            ranges.add(range.first, range.second);
        QCOMPARE(ranges.endOfRunFrom(from), runEnd);
        QCOMPARE(ranges.firstGap(1000), firstGap);
        QCOMPARE(ranges.nextBegin(from), nextBegin);
        QCOMPARE(ranges.arrivedBytes(), arrived);
    }

    // The player asks for the size when it opens the stream: it must be the whole song from the first byte on, and a
    // read runs up to the gap only.
    void sizeIsTheWholeSong()
    {
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(10, 'a')));
        QCOMPARE(stream->size(), qint64(1000));
        char buffer[64];
        // 64 bytes are asked for at offset 4, but only ten have arrived: the read returns the 6
        // before the gap and does not wait for the rest.
        QCOMPARE(stream->readAt(4, buffer, sizeof buffer), qint64(6));
        QCOMPARE(stream->readAt(1000, buffer, sizeof buffer), qint64(0)); // the end of the song
        QVERIFY(!stream->isWhole());
        // 10 + 990 bytes reach the total of 1000, which makes the stream whole.
        QVERIFY(stream->writeAt(10, QByteArray(990, 'b')));
        QVERIFY(stream->isWhole());
    }

    void unknownLengthIsNotAnEndUntilTheDataEnds()
    {
        auto stream = memoryStream(-1);
        QVERIFY(stream->writeAt(0, QByteArray(10, 'a')));
        QCOMPARE(stream->size(), qint64(-1));
        // Offset 10 is the first byte not there. With the length unknown it could be the song's
        // end or just late, so the read has to wait.
        Reader reader(*stream, 10, 4);
        reader.start();
        // Waiting for this first gives the next check its meaning: done would also be false if the
        // thread had not reached its read.
        QTRY_COMPARE(stream->waitingAt(), qint64(10));
        QVERIFY(!reader.done);
        stream->endOfData();
        QVERIFY(reader.wait(5000));
        // The end of the data settles the length at 10, so the read at 10 met the song's end and
        // not an error.
        QCOMPARE(reader.result, qint64(0));
        QCOMPARE(stream->size(), qint64(10));
    }

    void readOnAnotherThreadWaitsForItsBytes_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<qint64>("result");
        QTest::newRow("the bytes arrive") << QStringLiteral("arrive") << qint64(4);
        // The length is known to be 1000 here, so data ending before byte 500 is a failure, -1,
        // and not the song's end, 0.
        QTest::newRow("the download ends short of them") << QStringLiteral("end") << qint64(-1);
        QTest::newRow("the player drops the stream") << QStringLiteral("drop") << qint64(-1);
    }

    void readOnAnotherThreadWaitsForItsBytes()
    {
        QFETCH(QString, then);
        QFETCH(qint64, result);
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(100, 'a')));
        // Attached before the reader starts, so that its report of waiting cannot be missed.
        QSignalSpy waiting(stream.get(), &AudioStream::readerWaiting);
        Reader reader(*stream, 500, 4);
        reader.start();
        QTRY_COMPARE(stream->waitingAt(), qint64(500));
        // Gives a read that wrongly returns early the time to show itself before done is checked.
        QTest::qWait(50);
        QVERIFY(!reader.done);
        if (then == QLatin1String("arrive"))
            QVERIFY(stream->writeAt(500, "song"));
        else if (then == QLatin1String("end"))
            stream->endOfData();
        else
            stream->drop();
        QVERIFY(reader.wait(5000));
        QCOMPARE(reader.result, result);
        // After a failed read the buffer holds nothing that could be compared.
        if (result > 0)
            QCOMPARE(reader.data, QByteArray("song"));
        QCOMPARE(stream->waitingAt(), qint64(-1));
        // Exactly one report for the whole wait, carrying the offset the reader lacks.
        QTRY_COMPARE(waiting.count(), 1);
        QCOMPARE(waiting.at(0).at(0).toLongLong(), qint64(500));
    }

    // The player gives up one read (it drops that source): that read returns at once, and others go on.
    void cancelledReadReturnsAndOthersWait()
    {
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(100, 'a')));
        Reader cancelled(*stream, 500, 4);
        Reader other(*stream, 600, 4);
        cancelled.start();
        other.start();
        // Both readers share this one value, and 500 or 600 will do: it shows that at least one of
        // them waits, not that both do.
        QTRY_VERIFY(stream->waitingAt() >= 500);
        // The flag is set before the wake-up; a reader woken first could find it still false and
        // go back to waiting.
        cancelled.cancelled = true;
        stream->wakeReaders();
        QVERIFY(cancelled.wait(5000));
        QCOMPARE(cancelled.result, qint64(-1));
        // wakeReaders is not aimed at one reader, so the other must still be waiting for its bytes
        // after it.
        QVERIFY(!other.done);
        // Bytes 500 to 599 are still missing; a read needs only its own range, not all that comes
        // before it.
        QVERIFY(stream->writeAt(600, "rest"));
        QVERIFY(other.wait(5000));
        QCOMPARE(other.data, QByteArray("rest"));
    }
};

// No GUI is needed, but the application object is, for the event loop that the QTRY checks run
// while they wait.
QTEST_GUILESS_MAIN(TestAudioStream)
#include "tst_audiostream.moc"
