// LRC and KRC parsing rules, and the line, entry and progress lookup by play position.
#include "lyrics/lyricparser.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// Used as a test data column, which is why it is declared as a metatype below.
enum class Format { Lrc, Krc };

bool parse(LyricParser &parser, Format format, const QString &text)
{
    return format == Format::Lrc ? parser.parseLyrics(text) : parser.parseKRCLyrics(text);
}

// "time+duration text [offset+duration entry]... #charCount": one readable line per record, so that a failing
// comparison shows what was parsed.
QString describe(const LyricLine &line)
{
    QString description = QStringLiteral("%1+%2 %3").arg(line.time).arg(line.duration).arg(line.text);
    for (const QVariant &value : line.chars) {
        const LyricChar entry = value.value<LyricChar>();
        description += QStringLiteral(" [%1+%2 %3]").arg(entry.offset).arg(entry.duration).arg(entry.text);
    }
    return description + QStringLiteral(" #%1").arg(line.charCount);
}

// Gives a list that QCOMPARE can match against the expected column, naming the first differing
// record.
QStringList describe(const QList<LyricLine> &lines)
{
    QStringList descriptions;
    for (const LyricLine &line : lines)
        descriptions << describe(line);
    return descriptions;
}

// Renders bare entries through a blank line, so that the record format stays in one place. The
// blank line has time 0, duration 0 and no text, which is why the expected values start with "0+0"
// and two spaces.
QStringList describe(const QVariantList &chars)
{
    LyricLine line;
    line.chars = chars;
    line.charCount = int(chars.size());
    // The braces make a list of one string, the type of the "chars" column.
    return { describe(line) };
}

} // namespace

// QFETCH and addColumn carry values in a QVariant-like way by type, so the enum must be known to
// the meta-type system.
Q_DECLARE_METATYPE(Format)

class TestLyricParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in this order; a slot ending in _data fills the table for the
    // slot of the same name and is not run as a test itself.
    void parseLrc_data();
    void parseLrc();
    void parseKrc_data();
    void parseKrc();

    void emptyInputClearsWarnsAndEmitsNothing_data();
    void emptyInputClearsWarnsAndEmitsNothing();
    void inputWithoutLinesStillEmits_data();
    void inputWithoutLinesStillEmits();

    void timeStringToMs_data();
    void timeStringToMs();

    void lineLookup_data();
    void lineLookup();
    void lyricAtTimeWithoutLinesKeepsIndex();
    void parseAndClearKeepIndex();

    void entryLookup_data();
    void entryLookup();
    void entryLookupWithoutLines();

private:
    // Kept out of the slots, or Qt Test would run them as tests.
    static void addParseColumns();
    static void checkParse(Format format);
};

// Shared by both formats. The rows must stream their values in this column order, the text first
// and then the records.
void TestLyricParser::addParseColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
}

// Parsed lines, the result and hasLyrics() agree with the expected records.
void TestLyricParser::checkParse(Format format)
{
    // An empty expected list also states that parsing must report failure, so rows without lines
    // need no further column.
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    LyricParser parser;
    QCOMPARE(parse(parser, format, text), !expected.isEmpty());
    QCOMPARE(describe(parser.getLyrics()), expected);
    QCOMPARE(parser.hasLyrics(), !expected.isEmpty());
}

void TestLyricParser::parseLrc_data()
{
    addParseColumns();
    // 12 seconds and 34 hundredths are 12 * 1000 + 34 * 10 = 12340 ms. An LRC line has duration 0
    // and no entries, hence "+0" and "#0".
    QTest::newRow("one tag") << "[00:12.34]Hello" << QStringList { "12340+0 Hello #0" };
    // A line is made for each tag, all with the same text.
    QTest::newRow("several tags") << "[00:12.34][00:56.78]Hello"
                                  << QStringList { "12340+0 Hello #0", "56780+0 Hello #0" };
    QTest::newRow("tag after the words") << "Hello [00:12.34]" << QStringList { "12340+0 Hello #0" };
    // The tags are cut out wherever they stand and the rest is joined, so A, B and C become one
    // text.
    QTest::newRow("tags between the words")
        << "A[00:01.00]B[00:02.00]C" << QStringList { "1000+0 ABC #0", "2000+0 ABC #0" };
    // The order of the input does not count: the tag 00:00.50 comes last here and its line comes
    // first.
    QTest::newRow("sorted by time") << "[00:05.00]B\n[00:01.00]A\n[00:03.00][00:00.50]C"
                                    << QStringList { "500+0 C #0", "1000+0 A #0", "3000+0 C #0", "5000+0 B #0" };
    // Seconds are not limited to 59: 60000 + 75000 = 135000 ms.
    QTest::newRow("seconds beyond 59") << "[01:75.00]A" << QStringList { "135000+0 A #0" };
    // Only the outer blanks go; the two spaces between A and B stay.
    QTest::newRow("text trimmed") << "  [00:01.00]   A  B   " << QStringList { "1000+0 A  B #0" };
    // A tag needs exactly two digits in its fraction, and two in its minutes as the next row
    // shows. Otherwise it is plain text, and without a tag there is no line.
    QTest::newRow("three fraction digits") << "[00:12.345]Hello" << QStringList {};
    QTest::newRow("one minute digit") << "[0:12.34]Hello" << QStringList {};
    // What is left after removing the tags is blank, so no line is made.
    QTest::newRow("only tags") << "[00:12.34][00:13.00]  " << QStringList {};
    QTest::newRow("text without tag") << "Hello" << QStringList {};
    QTest::newRow("empty pieces") << "\n\n   \n[00:01.00]A\n\n" << QStringList { "1000+0 A #0" };
    // The '\r' must not stay at the end of the text.
    QTest::newRow("CRLF") << "[00:01.00]A\r\n[00:02.00]B\r\n" << QStringList { "1000+0 A #0", "2000+0 B #0" };
    // The mark has to be skipped before the metadata test. Otherwise the piece would not begin
    // with "[ti:" and its inner tag would give a line at 9000 ms.
    QTest::newRow("byte-order mark before metadata")
        << QStringLiteral("\uFEFF[ti:[00:09.00]Title]\r\n[00:01.00]A") << QStringList { "1000+0 A #0" };

    // A metadata piece holding a time tag would otherwise give a line; the offset shifts nothing.
    for (const char *prefix : { "[ar:", "[ti:", "[al:", "[by:", "[offset:", "[total:", "[hash:", "[sign:" }) {
        // The inner tag is a valid one at 9000 ms, so a prefix that is not recognised shows up as
        // an extra record.
        QTest::addRow("metadata %s", prefix)
            << QStringLiteral("%1[00:09.00]500]\n[00:01.00]A").arg(QLatin1String(prefix))
            << QStringList { "1000+0 A #0" };
    }
    // With the tag cut out of the piece, "[AR:x]" remains as ordinary text.
    QTest::newRow("metadata prefixes are case-sensitive") << "[AR:[00:09.00]x]" << QStringList { "9000+0 [AR:x] #0" };
    QTest::newRow("metadata only at the start") << "x[ar:[00:09.00]]" << QStringList { "9000+0 x[ar:] #0" };
}

void TestLyricParser::parseLrc()
{
    checkParse(Format::Lrc);
}

void TestLyricParser::parseKrc_data()
{
    addParseColumns();
    // The header gives the start and length of the line, and the first two numbers of a tag give
    // the offset and duration of its entry. Offsets count from the line start, so the second
    // character begins at 1000 + 300 = 1300 ms. The third number does not show in the record.
    QTest::newRow("two characters") << "[1000,2000]<0,300,0>你<300,200,0>好"
                                    << QStringList { "1000+2000 你好 [0+300 你] [300+200 好] #2" };
    // Unlike LRC text, entry texts are not trimmed, since the line text is their plain
    // concatenation.
    QTest::newRow("words keep their spaces") << "[0,1000]<0,400,0>Hello <400,300,0>big <700,300,0>world"
                                             << QStringList { "0+1000 Hello big world [0+400 Hello ] [400+300 big ] "
                                                              "[700+300 world] #3" };
    // The header need not come first. "junk" and "before" are dropped because they belong to no
    // entry.
    QTest::newRow("header anywhere, text outside entries ignored")
        << "junk[5,10]before<1,2,3>A" << QStringList { "5+10 A [1+2 A] #1" };
    QTest::newRow("sorted by time") << "[3000,10]<0,1,0>C\n[1000,10]<0,1,0>A\n[2000,10]<0,1,0>B"
                                    << QStringList { "1000+10 A [0+1 A] #1", "2000+10 B [0+1 B] #1",
                                           "3000+10 C [0+1 C] #1" };
    // A header alone makes no line; at least one entry with text is required. The rows up to "no
    // header" each leave out one part of a valid line.
    QTest::newRow("header without entries") << "[1000,2000]plain text" << QStringList {};
    QTest::newRow("header without content") << "[1000,2000]" << QStringList {};
    QTest::newRow("entry tag with two numbers") << "[1000,2000]<0,300>你" << QStringList {};
    QTest::newRow("no header") << "<0,300,0>你" << QStringList {};
    QTest::newRow("CRLF and empty pieces") << "\r\n[1,2]<0,1,0>A\r\n\r\n   \r\n[3,4]<0,1,0>B\r\n"
                                           << QStringList { "1+2 A [0+1 A] #1", "3+4 B [0+1 B] #1" };
    QTest::newRow("byte-order mark before metadata")
        << QStringLiteral("\uFEFF[ti:[9,9]<0,1,0>Title]\n[1,2]<0,1,0>A") << QStringList { "1+2 A [0+1 A] #1" };

    // The limit is the signed 64-bit range. 18446744073709551616 is 2^64 and 9223372036854775808
    // is 2^63, one above the maximum; each such number becomes 0 while its neighbours keep their
    // values.
    QTest::newRow("numbers too large for 64 bits read as 0")
        << "[99999999999999999999,18446744073709551616]<99999999999999999999,300,0>A<5,"
           "9223372036854775808,0>B"
        << QStringList { "0+0 AB [0+300 A] [5+0 B] #2" };
    // The counterpart of the row above: 2^63 - 1 still fits and must come through unchanged, both
    // as a time and as a duration.
    QTest::newRow("largest 64-bit numbers kept")
        << "[9223372036854775807,1]<0,9223372036854775807,0>A"
        << QStringList { "9223372036854775807+1 A [0+9223372036854775807 A] #1" };

    // Both the ASCII and the full-width colon are covered.
    for (const char *marker : { "男：", "女：", "男:", "女:", "Rap:", "Rap：" }) {
        const QString markerText = QString::fromUtf8(marker);
        // The marker's entry vanishes from the text and from the count, but the others keep their
        // offsets: the first one left starts at 100, not at 0.
        QTest::addRow("singer marker %s dropped", marker)
            << QStringLiteral("[0,1000]<0,100,0>%1<100,200,0>你<300,200,0>好").arg(markerText)
            << QStringList { "0+1000 你好 [100+200 你] [300+200 好] #2" };
        // Dropping the marker leaves no entries, so the whole line goes and only the second one
        // remains.
        QTest::addRow("line of only %s", marker)
            << QStringLiteral("[0,1000]<0,100,0>%1\n[2000,10]<0,1,0>A").arg(markerText)
            << QStringList { "2000+10 A [0+1 A] #1" };
    }
    // An entry is dropped only when the marker is all of its text.
    QTest::newRow("marker with more text stays whole")
        << "[0,1000]<0,100,0>男：你<100,200,0>好" << QStringList { "0+1000 男：你好 [0+100 男：你] [100+200 好] #2" };
    QTest::newRow("markers are case-sensitive")
        << "[0,1000]<0,100,0>rap:" << QStringList { "0+1000 rap: [0+100 rap:] #1" };

    // Each of these pieces would give a line if it were not metadata.
    for (const char *prefix :
        { "[id:", "[ar:", "[ti:", "[by:", "[hash:", "[al:", "[sign:", "[qq:", "[total:", "[offset:", "[language:" }) {
        // Each piece holds a complete header and entry at 9 ms, so a missed prefix would add a
        // record after the one at 1 ms.
        QTest::addRow("metadata %s", prefix)
            << QStringLiteral("%1[9,9]<0,1,0>x]\n[1,2]<0,1,0>A").arg(QLatin1String(prefix))
            << QStringList { "1+2 A [0+1 A] #1" };
    }
    // The entry text runs to the end of the piece and so includes the "]" that closes the would-be
    // metadata. The second bracket in the expected record comes from describe().
    QTest::newRow("metadata prefixes are case-sensitive")
        << "[ID:[9,9]<0,1,0>x]" << QStringList { "9+9 x] [0+1 x]] #1" };
}

void TestLyricParser::parseKrc()
{
    checkParse(Format::Krc);
}

// The warning texts are compared in full, so they must change together with the parser's messages.
void TestLyricParser::emptyInputClearsWarnsAndEmitsNothing_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QString>("emptyWarning");
    QTest::newRow("LRC") << Format::Lrc << QStringLiteral("[00:01.00]A") << QStringLiteral("歌词文本为空");
    QTest::newRow("KRC") << Format::Krc << QStringLiteral("[1000,2000]<0,300,0>A") << QStringLiteral("KRC歌词文本为空");
}

void TestLyricParser::emptyInputClearsWarnsAndEmitsNothing()
{
    QFETCH(Format, format);
    QFETCH(QString, valid);
    QFETCH(QString, emptyWarning);
    LyricParser parser;
    // Lines must be there first, or the later hasLyrics() check would prove nothing about
    // clearing.
    QVERIFY(parse(parser, format, valid));
    // Attached after the valid parse, so that its signal is not counted.
    QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);

    // Must be set before the message arrives. It also makes the test fail if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, emptyWarning.toUtf8().constData());
    QVERIFY(!parse(parser, format, QString()));
    QVERIFY(!parser.hasLyrics());
    QCOMPARE(parsed.count(), 0);
}

void TestLyricParser::inputWithoutLinesStillEmits_data()
{
    // Takes over the same rows; the warning column is simply not fetched.
    emptyInputClearsWarnsAndEmitsNothing_data();
}

void TestLyricParser::inputWithoutLinesStillEmits()
{
    QFETCH(Format, format);
    QFETCH(QString, valid);
    LyricParser parser;
    // Attached before the first parse, so the count goes to 1 for the valid text and to 2 for the
    // one without lines. The signal therefore tells that a non-empty text was processed, not that
    // lines were found.
    QSignalSpy parsed(&parser, &LyricParser::parselyricsuc);

    QVERIFY(parse(parser, format, valid));
    QCOMPARE(parsed.count(), 1);
    // One metadata piece and one piece without a tag or header, so neither format finds a line.
    QVERIFY(!parse(parser, format, QStringLiteral("[ti:Title]\nno lyric here\n")));
    QCOMPARE(parsed.count(), 2);
    QVERIFY(!parser.hasLyrics());
}

void TestLyricParser::timeStringToMs_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("hundredths");
    QTest::addColumn<qint64>("expected");
    // clang-format off
    QTest::newRow("plain") << "01" << "02" << "03" << qint64(62030);
    QTest::newRow("seconds unbounded") << "00" << "75" << "00" << qint64(75000);
    // Each part fails alone: the minutes and seconds become 0 and the hundredths still add 5 * 10
    // = 50.
    QTest::newRow("not numbers count as 0") << "x" << "" << "5" << qint64(50);
    // 3000000000 is above 2147483647, so the minutes drop out and the one second remains.
    QTest::newRow("beyond int range counts as 0") << "3000000000" << "1" << "0" << qint64(1000);
    // The product is 128849018820000, so the sum has to be made in 64 bits although each part is
    // read as an int.
    QTest::newRow("sum beyond int range") << "2147483647" << "0" << "0" << qint64(2147483647) * 60000;
    // clang-format on
}

void TestLyricParser::timeStringToMs()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, hundredths);
    QFETCH(qint64, expected);
    QCOMPARE(LyricParser().timeStringToMs(minutes, seconds, hundredths), expected);
}

void TestLyricParser::lineLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("expected");

    const QString twoLines = QStringLiteral("[00:01.00]First\n[00:05.00]Second");
    QTest::newRow("far before the first") << twoLines << std::numeric_limits<qint64>::min() << 0;
    QTest::newRow("at 0") << twoLines << qint64(0) << 0;
    QTest::newRow("just before the first") << twoLines << qint64(999) << 0;
    QTest::newRow("at the first") << twoLines << qint64(1000) << 0;
    QTest::newRow("just before the second") << twoLines << qint64(4999) << 0;
    QTest::newRow("at the second") << twoLines << qint64(5000) << 1;
    QTest::newRow("far after the last") << twoLines << std::numeric_limits<qint64>::max() << 1;

    const QString fiveLines = QStringLiteral("[00:01.00]A\n[00:02.00]B\n[00:03.00]C\n[00:04.00]D\n[00:05.00]E");
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("five lines, at line %d", i) << fiveLines << qint64(1000 * (i + 1)) << i;
        QTest::addRow("five lines, inside line %d", i) << fiveLines << qint64(1000 * (i + 1) + 999) << i;
    }
    // Sorted, the times are 1000, 2000, 2000 and 3000. At 2500 both lines at 2000 have started,
    // and the later index, 2, is expected.
    QTest::newRow("equal times: the last one wins")
        << "[00:01.00]A\n[00:02.00][00:02.00]B\n[00:03.00]C" << qint64(2500) << 2;
}

void TestLyricParser::lineLookup()
{
    QFETCH(QString, text);
    QFETCH(qint64, position);
    QFETCH(int, expected);
    LyricParser parser;
    QVERIFY(parser.parseLyrics(text));

    QCOMPARE(parser.getCurrentLineIndex(position), expected);
    // getCurrentLineIndex() only looks up. The stored index must still be 0 here, and
    // getLyricAtTime() below is what moves it.
    QCOMPARE(parser.getcurindex(), qint64(0));
    QCOMPARE(parser.getLyricAtTime(position), parser.getLyrics().at(expected).text);
    QCOMPARE(parser.getcurindex(), qint64(expected));
}

void TestLyricParser::lyricAtTimeWithoutLinesKeepsIndex()
{
    LyricParser parser;
    QCOMPARE(parser.getLyricAtTime(1000), QStringLiteral("暂无歌词"));
    // The index of a new parser is 0, and the placeholder answer does not change it.
    QCOMPARE(parser.getcurindex(), qint64(0));

    QVERIFY(parser.parseLyrics(QStringLiteral("[00:01.00]A\n[00:05.00]B")));
    // Moves the index to 1, so that the check after clear() can tell an untouched index from one
    // reset to 0.
    QCOMPARE(parser.getLyricAtTime(6000), QStringLiteral("B"));
    parser.clear();
    QCOMPARE(parser.getLyricAtTime(0), QStringLiteral("暂无歌词"));
    QCOMPARE(parser.getcurindex(), qint64(1));
}

// The stored index belongs to the last getLyricAtTime() call, not to the current lines. After a
// reparse it can lie past the end of the new list, as here with index 2 and one line, until the
// text is asked for again.
void TestLyricParser::parseAndClearKeepIndex()
{
    LyricParser parser;
    QVERIFY(parser.parseKRCLyrics(QStringLiteral("[0,10]<0,5,0>A\n[100,10]<0,5,0>B\n[200,10]<0,5,0>C")));
    QCOMPARE(parser.getLyricAtTime(250), QStringLiteral("C"));
    QVERIFY(parser.parseKRCLyrics(QStringLiteral("[0,10]<0,5,0>X")));
    QCOMPARE(parser.getcurindex(), qint64(2));
    parser.clear();
    QCOMPARE(parser.getcurindex(), qint64(2));
}

// The "chars" column holds the entries of the line chosen for the position, as describe() renders
// them.
void TestLyricParser::entryLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("progress");
    QTest::addColumn<QStringList>("chars");

    const QString example = QStringLiteral("[1000,2000]<0,300,0>你<300,200,0>好");
    const QStringList exampleChars { "0+0  [0+300 你] [300+200 好] #2" };
    // Before the line starts, its first entry is given with progress 0.
    QTest::newRow("before the line") << example << qint64(500) << 0 << 0.0f << exampleChars;
    QTest::newRow("line start") << example << qint64(1000) << 0 << 0.0f << exampleChars;
    // 1150 - 1000 = 150 ms into an entry of 300 ms gives 0.5.
    QTest::newRow("half through the first") << example << qint64(1150) << 0 << 0.5f << exampleChars;
    QTest::newRow("last moment of the first") << example << qint64(1299) << 0 << 299.0f / 300.0f << exampleChars;
    // The end of an entry is exclusive: at offset 300 the second one is current and starts at 0.
    QTest::newRow("second begins") << example << qint64(1300) << 1 << 0.0f << exampleChars;
    // No entry follows, so the last one stays current with its progress held at 1.
    QTest::newRow("second ends") << example << qint64(1500) << 1 << 1.0f << exampleChars;
    QTest::newRow("long after") << example << qint64(60000) << 1 << 1.0f << exampleChars;

    // The first entry ends at 300 and the second starts at 400. In between, the first stays
    // current and complete.
    const QString gap = QStringLiteral("[0,1000]<0,300,0>A<400,100,0>B");
    QTest::newRow("in the gap") << gap << qint64(350) << 0 << 1.0f << QStringList { "0+0  [0+300 A] [400+100 B] #2" };
    QTest::newRow("after the gap") << gap << qint64(450) << 1 << 0.5f
                                   << QStringList { "0+0  [0+300 A] [400+100 B] #2" };

    // At 100 both B and C begin. B has no length, so the lookup passes over it to C.
    const QString zero = QStringLiteral("[0,1000]<0,100,0>A<100,0,0>B<100,100,0>C");
    const QStringList zeroChars { "0+0  [0+100 A] [100+0 B] [100+100 C] #3" };
    QTest::newRow("zero duration never runs") << zero << qint64(100) << 2 << 0.0f << zeroChars;
    // With a duration of 0 there is nothing to divide by: progress jumps from 0 to 1 at the
    // offset, as this row and the next show.
    QTest::newRow("zero duration finished at its offset")
        << QStringLiteral("[0,1000]<500,0,0>A") << qint64(500) << 0 << 1.0f << QStringList { "0+0  [500+0 A] #1" };
    QTest::newRow("zero duration not yet reached")
        << QStringLiteral("[0,1000]<500,0,0>A") << qint64(499) << 0 << 0.0f << QStringList { "0+0  [500+0 A] #1" };

    const QString twoLines = QStringLiteral("[1000,500]<0,500,0>A\n[2000,500]<0,250,0>B<250,250,0>C");
    const QStringList secondChars { "0+0  [0+250 B] [250+250 C] #2" };
    // The first line has run out at 1500, but it stays chosen until the second starts at 2000.
    QTest::newRow("between lines: first stays")
        << twoLines << qint64(1800) << 0 << 1.0f << QStringList { "0+0  [0+500 A] #1" };
    // 2300 is 300 ms into the line and C starts at 250, so progress is 50 / 250 = 0.2.
    QTest::newRow("second line") << twoLines << qint64(2300) << 1 << 0.2f << secondChars;

    // An LRC line has no entries, so the index is -1 although the line itself is found.
    QTest::newRow("LRC line") << QStringLiteral("[00:01.00]A") << qint64(1000) << -1 << 0.0f
                              << QStringList { "0+0  #0" };

    // Positions and times at the ends of the 64-bit range must not overflow.
    const QString late = QStringLiteral("[9223372036854775807,1]<0,1,0>A");
    const QStringList lateChars { "0+0  [0+1 A] #1" };
    // Subtracting the line time from this position would not fit into 64 bits.
    QTest::newRow("earliest position, latest line")
        << late << std::numeric_limits<qint64>::min() << 0 << 0.0f << lateChars;
    // Position and line time are equal, so no time has passed and progress is 0.
    QTest::newRow("latest position, latest line")
        << late << std::numeric_limits<qint64>::max() << 0 << 0.0f << lateChars;
    // Offset plus duration would exceed the range by one. The elapsed time is one short of the
    // duration, which as a float ratio rounds to 1.
    QTest::newRow("longest entry") << QStringLiteral("[0,1]<1,9223372036854775807,0>A")
                                   << std::numeric_limits<qint64>::max() << 0 << 1.0f
                                   << QStringList { "0+0  [1+9223372036854775807 A] #1" };
}

void TestLyricParser::entryLookup()
{
    QFETCH(QString, text);
    QFETCH(qint64, position);
    QFETCH(int, index);
    QFETCH(float, progress);
    QFETCH(QStringList, chars);
    LyricParser parser;
    // KRC is tried first. The LRC row yields no KRC line and so falls through to the second
    // parser.
    QVERIFY(parser.parseKRCLyrics(text) || parser.parseLyrics(text));
    QCOMPARE(parser.getLyricAtTime(0), parser.getLyrics().first().text);

    QCOMPARE(parser.getCharIndexAtTime(position), index);
    QCOMPARE(parser.getCharProgressAtTime(position), progress);
    QCOMPARE(describe(parser.getCurrentChars(position)), chars);
    QCOMPARE(parser.getcurindex(), qint64(0));
}

// The same neutral answers must come from a parser that has not parsed anything.
void TestLyricParser::entryLookupWithoutLines()
{
    LyricParser parser;
    QCOMPARE(parser.getCharIndexAtTime(1000), -1);
    QCOMPARE(parser.getCharProgressAtTime(1000), 0.0f);
    QVERIFY(parser.getCurrentChars(1000).isEmpty());
}

// Runs without a GUI application, so no display is needed. The class is defined in a .cpp file,
// hence the moc include after it.
QTEST_GUILESS_MAIN(TestLyricParser)
#include "tst_lyricparser.moc"
