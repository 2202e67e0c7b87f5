// The streaming source without a player: which bytes have arrived, a read that waits on another thread for bytes
// still on their way, and the ends a read can meet.
#include "playback/audiostream.h"
#include "playback/byteranges.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

using Range = QPair<qint64, qint64>;

std::shared_ptr<AudioStream> memoryStream(qint64 totalSize)
{
    auto store = std::make_unique<QBuffer>();
    store->open(QIODevice::ReadWrite);
    auto stream = std::make_shared<AudioStream>(std::move(store));
    stream->setTotalSize(totalSize);
    return stream;
}

// Reads on a thread of its own, as the decoder does.
class Reader : public QThread
{
public:
    Reader(AudioStream &stream, qint64 offset, qint64 size)
        : m_stream(stream)
        , m_offset(offset)
        , m_size(size)
    { }
    QByteArray data;
    qint64 result = -2;
    std::atomic<bool> done { false };

protected:
    void run() override
    {
        m_stream.seek(m_offset);
        data.resize(m_size);
        result = m_stream.read(data.data(), m_size);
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
        QTest::newRow("end is exclusive")
            << QList<Range> { { 0, 100 } } << qint64(100) << qint64(100) << qint64(100) << qint64(-1) << qint64(100);
        QTest::newRow("a seek far ahead") << QList<Range> { { 0, 100 }, { 500, 600 } } << qint64(550) << qint64(600)
                                          << qint64(100) << qint64(-1) << qint64(200);
        QTest::newRow("in a hole") << QList<Range> { { 0, 100 }, { 500, 600 } } << qint64(300) << qint64(300)
                                   << qint64(100) << qint64(500) << qint64(200);
        QTest::newRow("touching runs merge") << QList<Range> { { 500, 600 }, { 0, 100 }, { 100, 500 } } << qint64(0)
                                             << qint64(600) << qint64(600) << qint64(-1) << qint64(600);
        QTest::newRow("overlaps count once") << QList<Range> { { 0, 300 }, { 200, 400 }, { 50, 60 } } << qint64(10)
                                             << qint64(400) << qint64(400) << qint64(-1) << qint64(400);
        QTest::newRow("one range spans several")
            << QList<Range> { { 10, 20 }, { 30, 40 }, { 50, 60 }, { 0, 100 } } << qint64(0) << qint64(100)
            << qint64(100) << qint64(-1) << qint64(100);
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

    // The backend asks for the size when it opens the stream: it must be the whole song from the first byte on. The
    // decoder's reads wait for the rest; the opening on the stream's own thread, which does not wait, meets the end of
    // what has arrived as the end for now.
    void sizeIsTheWholeSong()
    {
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(10, 'a')));
        QCOMPARE(stream->size(), qint64(1000));
        QCOMPARE(onAnotherThread([&] { return stream->bytesAvailable(); }), qint64(1000));
        QVERIFY(!stream->isSequential());
        QVERIFY(!onAnotherThread([&] { return stream->atEnd(); }));
        QCOMPARE(stream->bytesAvailable(), qint64(10));
        stream->seek(10);
        QVERIFY(stream->atEnd());
        QVERIFY(!stream->isWhole());
        QVERIFY(stream->writeAt(10, QByteArray(990, 'b')));
        QVERIFY(stream->isWhole());
    }

    void unknownLengthIsNotAnEndUntilTheDataEnds()
    {
        auto stream = memoryStream(-1);
        QVERIFY(stream->writeAt(0, QByteArray(10, 'a')));
        QCOMPARE(stream->size(), qint64(-1));
        stream->seek(10);
        QVERIFY(!onAnotherThread([&] { return stream->atEnd(); }));
        stream->endOfData();
        QCOMPARE(stream->size(), qint64(10));
        QVERIFY(onAnotherThread([&] { return stream->atEnd(); }));
    }

    void readOnAnotherThreadWaitsForItsBytes_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<qint64>("result");
        QTest::newRow("the bytes arrive") << QStringLiteral("arrive") << qint64(4);
        QTest::newRow("the download ends") << QStringLiteral("end") << qint64(0);
        QTest::newRow("the player drops the stream") << QStringLiteral("drop") << qint64(-1);
    }

    void readOnAnotherThreadWaitsForItsBytes()
    {
        QFETCH(QString, then);
        QFETCH(qint64, result);
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(100, 'a')));
        QSignalSpy waiting(stream.get(), &AudioStream::readerWaiting);
        Reader reader(*stream, 500, 4);
        reader.start();
        QTRY_COMPARE(stream->waitingAt(), qint64(500));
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
        if (result > 0)
            QCOMPARE(reader.data, QByteArray("song"));
        QCOMPARE(stream->waitingAt(), qint64(-1));
        QTRY_COMPARE(waiting.count(), 1);
        QCOMPARE(waiting.at(0).at(0).toLongLong(), qint64(500));
    }

    // The backend opens a stream on the GUI thread (the stream's own), probing the tags at the end: that must not
    // wait for a download the same thread may be feeding.
    void readOnItsOwnThreadDoesNotWait()
    {
        auto stream = memoryStream(1000);
        QVERIFY(stream->writeAt(0, QByteArray(100, 'a')));
        stream->seek(900);
        char buffer[16];
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(stream->read(buffer, sizeof buffer), qint64(0));
        // A read that waited would take the GUI thread's whole three seconds.
        QVERIFY2(clock.elapsed() < 1500, QByteArray::number(clock.elapsed()));
        stream->seek(90);
        QCOMPARE(stream->read(buffer, sizeof buffer), qint64(10)); // what has arrived, up to the gap
    }
};

QTEST_GUILESS_MAIN(TestAudioStream)
#include "tst_audiostream.moc"
