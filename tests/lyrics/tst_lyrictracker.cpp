// The lyric tracker alone, without a player: what it shows (in either interface language) before the first position,
// when a lyric replaces another or a song has none, and how often it tells.
#include "lyrics/lyrictracker.h"
#include "interfacetranslation.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Each line opens with its start and duration in milliseconds, each entry with its offset inside
// the line and its duration. The first line runs from 1000 to 5000, with 你 up to 3000 and 好 from
// there; the second runs from 5000 to 8000. The positions in the cases below are worked out from
// these numbers.
const QString twoLines = QStringLiteral("[1000,4000]<0,2000,0>你<2000,2000,0>好\n[5000,3000]<0,3000,0>再见");
const QString oneLine = QStringLiteral("[0,3000]<0,3000,0>别的歌");

} // namespace

class TestLyricTracker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholderStaysUntilTheFirstPosition_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("noLyric");
        // The expected texts are written out per language, so a missing translation fails here
        // instead of matching itself.
        QTest::newRow("zh") << "zh" << "Korvel音乐！" << "暂无歌词";
        QTest::newRow("en") << "en" << "Korvel Music!" << "No lyrics";
    }

    void placeholderStaysUntilTheFirstPosition()
    {
        QFETCH(QString, language);
        QFETCH(QString, placeholder);
        QFETCH(QString, noLyric);
        // Installed before the tracker exists and kept until the end of the test, so both the
        // placeholder and the later text are asked for in this language.
        const InterfaceTranslation translation(language);
        QVERIFY(translation.ready());
        LyricTracker tracker;
        QSignalSpy moved(&tracker, &LyricTracker::positionChanged);
        // Neither a lyric nor its removal may touch the placeholder while no position has arrived:
        // the tracker is not following a song yet.
        tracker.setLyric(twoLines, 0);
        tracker.setLyric(QString(), 0);
        QCOMPARE(tracker.line(), placeholder);
        QCOMPARE(moved.count(), 0);
        // The first position ends the placeholder, even at 0. The last lyric set was empty, so the
        // text for a song without one appears.
        tracker.updatePosition(0);
        QCOMPARE(tracker.line(), noLyric);
    }

    void newLyricShowsAtOnce_data()
    {
        QTest::addColumn<QString>("lyric");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("charCount");
        // The entry holds three characters but counts as one, because charCount counts timed
        // entries and not letters.
        QTest::newRow("another lyric") << oneLine << qint64(100) << QStringLiteral("别的歌") << 1 << 1;
        QTest::newRow("no lyric") << QString() << qint64(100) << QStringLiteral("暂无歌词") << 0 << 0;
    }

    // Once it follows a song, a new lyric (or none) replaces every value without waiting for the next position.
    void newLyricShowsAtOnce()
    {
        QFETCH(QString, lyric);
        QFETCH(qint64, position);
        QFETCH(QString, line);
        QFETCH(int, lines);
        QFETCH(int, charCount);
        LyricTracker tracker;
        tracker.setLyric(twoLines, 0);
        // 3500 falls into 好, the second entry of the first line. Starting from index 1 and two
        // entries makes values left over from the old lyric visible.
        tracker.updatePosition(3500);
        QCOMPARE(tracker.line(), QStringLiteral("你好"));
        QCOMPARE(tracker.charIndex(), 1);

        QSignalSpy linesChanged(&tracker, &LyricTracker::linesChanged);
        QSignalSpy moved(&tracker, &LyricTracker::positionChanged);
        // The position comes along with the lyric, and no updatePosition follows: the values
        // checked below must come from this call, which sends each signal once.
        tracker.setLyric(lyric, position);
        QCOMPARE(linesChanged.count(), 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(tracker.line(), line);
        QCOMPARE(tracker.lines().size(), lines);
        QCOMPARE(tracker.charCount(), charCount);
        QCOMPARE(tracker.chars().size(), charCount);
    }

    // A positive offset shows the lyric later: each line and entry starts that much after its own time.
    void offsetMovesLinesAndEntries_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("charIndex");
        QTest::addColumn<float>("progress");
        // 好 starts at 3000 and lasts 2000, so at 4999 its progress is (4999 − 3000) / 2000 =
        // 0.9995.
        QTest::newRow("none, before the second line")
            << qint64(0) << qint64(4999) << QStringLiteral("你好") << 1 << 0.9995f;
        // The start time itself already belongs to the new line, which begins with its first entry
        // at progress 0.
        QTest::newRow("none, at the second line") << qint64(0) << qint64(5000) << QStringLiteral("再见") << 0 << 0.0f;
        // The offset is subtracted from the position: 5499 − 500 = 4999, the same moment as in the
        // first row.
        QTest::newRow("later, half a second before")
            << qint64(500) << qint64(5499) << QStringLiteral("你好") << 1 << 0.9995f;
        QTest::newRow("later, at the shifted line")
            << qint64(500) << qint64(5500) << QStringLiteral("再见") << 0 << 0.0f;
        // 2500 − 500 = 2000, which is 1000 into the 2000 of 你, hence 0.5.
        QTest::newRow("later, entry half sung") << qint64(500) << qint64(2500) << QStringLiteral("你好") << 0 << 0.5f;
        // A negative offset moves the lyric forward: 4499 + 500 = 4999.
        QTest::newRow("earlier, just before") << qint64(-500) << qint64(4499) << QStringLiteral("你好") << 1 << 0.9995f;
        QTest::newRow("earlier, at the shifted line")
            << qint64(-500) << qint64(4500) << QStringLiteral("再见") << 0 << 0.0f;
    }

    void offsetMovesLinesAndEntries()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, position);
        QFETCH(QString, line);
        QFETCH(int, charIndex);
        QFETCH(float, progress);
        LyricTracker tracker;
        tracker.setLyric(twoLines, 0);
        tracker.setOffset(offset);
        tracker.updatePosition(position);
        QCOMPARE(tracker.line(), line);
        QCOMPARE(tracker.charIndex(), charIndex);
        // Compared with a fixed tolerance, as a relative one would allow no deviation at all where
        // 0 is expected.
        QVERIFY2(qAbs(tracker.charProgress() - progress) < 0.001f, qPrintable(QString::number(tracker.charProgress())));
        QCOMPARE(tracker.lineIndex(), line == QStringLiteral("再见") ? 1 : 0);
    }

    // A shift while paused shows at once, without waiting for the player to move.
    void newOffsetShowsAtOnce()
    {
        LyricTracker tracker;
        tracker.setLyric(twoLines, 0);
        tracker.updatePosition(4800);
        QCOMPARE(tracker.line(), QStringLiteral("你好"));
        QSignalSpy moved(&tracker, &LyricTracker::positionChanged);
        // The position stays at 4800, but with this offset it counts as 5300, past the second
        // line's start at 5000.
        tracker.setOffset(-500);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(tracker.line(), QStringLiteral("再见"));
        // The same offset again changes nothing and must not signal.
        tracker.setOffset(-500);
        QCOMPARE(moved.count(), 1);
    }

    void noLyricAfterNoLyricTellsNothingNew()
    {
        LyricTracker tracker;
        // Makes the tracker follow a song that has no lyric. Without this the quiet below could
        // merely come from the placeholder phase.
        tracker.updatePosition(0);
        QSignalSpy linesChanged(&tracker, &LyricTracker::linesChanged);
        tracker.setLyric(QString(), 0);
        QCOMPARE(linesChanged.count(), 0);
    }
};

// Nothing here needs a screen, so a core application is enough.
QTEST_GUILESS_MAIN(TestLyricTracker)
#include "tst_lyrictracker.moc"
