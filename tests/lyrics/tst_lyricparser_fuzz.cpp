// Randomized robustness: whatever text arrives, parsing ends, never crashes and leaves a consistent lyric.
// The seed is printed; KORVEL_LYRICS_FUZZ_SEED repeats a run.
#include "lyricinvariants.h"

#include <QLoggingCategory>
#include <QTest>

namespace {

// Fixed, so that runs without the environment variable use the same inputs.
constexpr quint32 defaultSeed = 20240611;
// Used as a QString length, so it counts UTF-16 units and not bytes.
constexpr qsizetype fiveMegabytes = 5 * 1024 * 1024;

// Each value needs a case in generate() and a row in largeInputs_data(), which states how many
// lines the shape must give.
enum class Shape {
    FragmentMix,
    FragmentMixOneLine,
    KrcLines,
    LrcLines,
    UnterminatedKrcHeaders,
    UnterminatedEntryTags,
    UnterminatedLrcTags,
    HeaderWithEndlessDigits,
    EntriesWithoutText,
    OpenBrackets,
    HeadersBeforeLineSeparator,
    OneKrcLineOfManyEntries,
    OneLrcLineOfManyTags,
};

// Pieces of both formats, whole and broken, with the characters the parser treats specially.
QString fragment(QRandomGenerator &random)
{
    // Built once, as millions of pieces may be drawn. The list includes numbers at and above the
    // 64-bit limit, a null character and a lone surrogate.
    static const QStringList fragments { QStringLiteral("["), QStringLiteral("]"), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral(","), QStringLiteral(":"), QStringLiteral("."), QStringLiteral("0"),
        QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("99999999999999999999"),
        QStringLiteral("9223372036854775807"), QStringLiteral("[00:12.34]"), QStringLiteral("[00:1"),
        QStringLiteral("[0:12.34]"), QStringLiteral("[00:12.345]"), QStringLiteral("[1000,2000]"),
        QStringLiteral("[1000,"), QStringLiteral("<0,300,0>"), QStringLiteral("<300,200,0>"), QStringLiteral("<0,0,0>"),
        QStringLiteral("<5,"), QStringLiteral("男："), QStringLiteral("Rap:"), QStringLiteral("你"),
        QStringLiteral("好"), QStringLiteral("a"), QStringLiteral("Hello "), QStringLiteral(" "), QStringLiteral("\t"),
        QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\uFEFF"),
        QStringLiteral("[ti:"), QStringLiteral("[offset:"), QStringLiteral("[language:"), QStringLiteral("[ar:"),
        QStringLiteral("\u2028"), QString(QChar(0)), QString(QChar(0xD800)), QStringLiteral("\U0001F3B5"),
        QStringLiteral("<1,2,3>x") };
    return fragments.at(random.bounded(int(fragments.size())));
}

// Stops at the first piece that reaches the length, so the text may run slightly over; the 32
// extra units reserve room for that. A length of 0 gives an empty text.
QString fragmentMix(QRandomGenerator &random, qsizetype length, bool oneLine)
{
    QString text;
    text.reserve(length + 32);
    while (text.size() < length) {
        const QString piece = fragment(random);
        // Drops "\n" and "\r\n", while a lone '\r' and U+2028 still get in.
        if (!oneLine || !piece.contains(u'\n'))
            text += piece;
    }
    return text;
}

// Covers every 16-bit value, so surrogates may appear without their partners.
QString randomUtf16(QRandomGenerator &random, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (QChar &c : text)
        c = QChar(char16_t(random.bounded(0x10000)));
    return text;
}

// Random bytes are mostly invalid UTF-8. Decoding replaces the bad sequences, so this reaches
// other texts than randomUtf16().
QString randomUtf8Bytes(QRandomGenerator &random, qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return QString::fromUtf8(bytes);
}

// A well-formed line of 8 to 12 entries, one character each. The upper bounds given to bounded()
// are exclusive.
QString krcLine(QRandomGenerator &random)
{
    QString line = QStringLiteral("[%1,%2]").arg(random.bounded(600000)).arg(random.bounded(1, 10000));
    qint64 offset = 0;
    for (int i = 0, entries = random.bounded(8, 13); i < entries; ++i) {
        const int duration = random.bounded(0, 800);
        line += QStringLiteral("<%1,%2,0>%3")
                    .arg(offset)
                    .arg(duration)
                    .arg(QChar(char16_t(0x4E00 + random.bounded(500))));
        // Adds a gap of 0 to 49 ms, so entries follow each other without overlap: 300 ms from
        // offset 0 and a gap of 20 put the next one at 320.
        offset += duration + random.bounded(0, 50);
    }
    return line;
}

// The numbers are padded to two digits because a tag with a single digit is not recognised.
// Seconds go up to 99, which the parser accepts.
QString lrcLine(QRandomGenerator &random)
{
    return QStringLiteral("[%1:%2.%3]line %4")
        .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
        .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
        .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
        .arg(random.bounded(1000));
}

// Each line made must give one parsed line, since the rows expect exactly the count passed here.
template <typename LineMaker> QString manyLines(QRandomGenerator &random, int count, LineMaker makeLine)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << makeLine(random);
    return lines.join(u'\n');
}

// Rounds down to whole units, and unit must not be empty. Ten characters fit 524288 times into
// 5242880, the number of lines expected for the many-tags shape.
QString repeated(const QString &unit, qsizetype length)
{
    return unit.repeated(length / unit.size());
}

// The broken shapes repeat a beginning that is not completed, so a parser that scans to the end
// from each one would take quadratic time.
QString generate(Shape shape, QRandomGenerator &random)
{
    switch (shape) {
    case Shape::FragmentMix:
        return fragmentMix(random, fiveMegabytes, false);
    case Shape::FragmentMixOneLine:
        return fragmentMix(random, fiveMegabytes, true);
    case Shape::KrcLines:
        return manyLines(random, 10000, krcLine);
    case Shape::LrcLines:
        return manyLines(random, 10000, lrcLine);
    case Shape::UnterminatedKrcHeaders:
        return repeated(QStringLiteral("[1000,2000"), fiveMegabytes);
    case Shape::UnterminatedEntryTags:
        // The header is valid, so the entry tags are really searched, but none is closed.
        return QStringLiteral("[1000,2000]") + repeated(QStringLiteral("<0,300,0"), fiveMegabytes);
    case Shape::UnterminatedLrcTags:
        return repeated(QStringLiteral("[00:12.3"), fiveMegabytes);
    case Shape::HeaderWithEndlessDigits:
        // Neither the header nor the tag is closed, so the long numbers must not give a line.
        return QStringLiteral("[1,") + QString(fiveMegabytes, u'7') + QStringLiteral("\n<1,")
            + QString(fiveMegabytes, u'7');
    case Shape::EntriesWithoutText:
        // The next tag follows at once, so no entry has text and the line is not kept.
        return QStringLiteral("[1,1]") + repeated(QStringLiteral("<1,1,1>"), fiveMegabytes);
    case Shape::OpenBrackets:
        return QString(fiveMegabytes, u'[') + QString(fiveMegabytes, u'<');
    case Shape::HeadersBeforeLineSeparator:
        return repeated(QStringLiteral("[1,1]"), fiveMegabytes) + QStringLiteral("\r\u2028\u0085x");
    case Shape::OneKrcLineOfManyEntries:
        // The unit has 8 characters, which makes 655360 entries in a single line. All share offset
        // 5.
        return QStringLiteral("[0,1]") + repeated(QStringLiteral("<5,1,0>x"), fiveMegabytes);
    case Shape::OneLrcLineOfManyTags:
        // Every tag gives a line of its own with the text "x".
        return repeated(QStringLiteral("[00:01.00]"), fiveMegabytes) + QStringLiteral("x");
    }
    return {};
}

} // namespace

// Both enums are data columns and so have to be known as meta-types.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(LyricFormat)

class TestLyricParserFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each data row as well, so a single row can also be repeated alone.
    void init();

    void randomCharacters_data();
    void randomCharacters();
    void fragmentMixes_data();
    void fragmentMixes();
    void largeInputs_data();
    void largeInputs();

private:
    static void addFormatColumn();
    void checkInvariants(LyricParser &parser, LyricFormat format, const QString &text);

    quint32 m_seed = defaultSeed;
    // Feeds both the generators and the query positions. An added or removed draw therefore
    // changes all later inputs of the same row.
    QRandomGenerator m_random;
};

void TestLyricParserFuzz::initTestCase()
{
    // Stays false when the variable is unset or no number, and the default seed is kept.
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("KORVEL_LYRICS_FUZZ_SEED").toUInt(&ok);
    if (ok)
        m_seed = seed;
    // Printed before any input is made, so the seed is known even if a run crashes.
    qInfo("seed %u", m_seed);
    // Thousands of parses would each log their line count.
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.lyrics.debug=false"));
}

// Each test function starts from the seed, so that one of them can be repeated alone.
void TestLyricParserFuzz::init()
{
    m_random.seed(m_seed);
}

void TestLyricParserFuzz::addFormatColumn()
{
    QTest::addColumn<LyricFormat>("format");
    QTest::newRow("LRC") << LyricFormat::Lrc;
    QTest::newRow("KRC") << LyricFormat::Krc;
}

void TestLyricParserFuzz::checkInvariants(LyricParser &parser, LyricFormat format, const QString &text)
{
    // The warning is expected only for empty text: ignoreMessage() fails the test when the message
    // does not come. Random lengths include 0, so this case does occur.
    if (text.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, format == LyricFormat::Lrc ? "歌词文本为空" : "KRC歌词文本为空");
    const QString violation = lyricInvariantViolation(parser, format, text, m_random);
    // On failure this returns from the helper alone, which is why the loops ask
    // currentTestFailed() afterwards. The text is cut to 200 characters because inputs can be
    // megabytes long.
    QVERIFY2(violation.isEmpty(),
        qPrintable(QStringLiteral("%1 (seed %2, input of %3 characters: %4)")
                       .arg(violation)
                       .arg(m_seed)
                       .arg(text.size())
                       .arg(text.left(200))));
}

void TestLyricParserFuzz::randomCharacters_data()
{
    addFormatColumn();
}

void TestLyricParserFuzz::randomCharacters()
{
    QFETCH(LyricFormat, format);
    // Raw UTF-16 and decoded bytes take turns, 150 inputs of each.
    for (int i = 0; i < 300; ++i) {
        const qsizetype length = m_random.bounded(4096);
        LyricParser parser;
        checkInvariants(parser, format, i % 2 ? randomUtf8Bytes(m_random, length) : randomUtf16(m_random, length));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestLyricParserFuzz::fragmentMixes_data()
{
    addFormatColumn();
}

void TestLyricParserFuzz::fragmentMixes()
{
    QFETCH(LyricFormat, format);
    // Short mixes make it likely that a few pieces meet in an unusual order, and many of them fit
    // into one run.
    for (int i = 0; i < 3000; ++i) {
        LyricParser parser;
        checkInvariants(parser, format, fragmentMix(m_random, m_random.bounded(300), false));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestLyricParserFuzz::largeInputs_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<LyricFormat>("format");
    QTest::addColumn<int>("expectedLines"); // -1: any number

    const struct
    {
        const char *name;
        Shape shape;
        // The same text is given to both parsers, so each row states a count for either format.
        // Text of one format must give no lines in the other: 10000 KRC lines count as 0 for LRC.
        int krcLines;
        int lrcLines;
    } rows[] = {
        { "5 MB fragment mix", Shape::FragmentMix, -1, -1 },
        { "5 MB fragment mix without line breaks", Shape::FragmentMixOneLine, -1, -1 },
        { "10000 KRC lines", Shape::KrcLines, 10000, 0 },
        { "10000 LRC lines", Shape::LrcLines, 0, 10000 },
        { "unterminated KRC headers", Shape::UnterminatedKrcHeaders, 0, 0 },
        { "unterminated entry tags", Shape::UnterminatedEntryTags, 0, 0 },
        { "unterminated LRC tags", Shape::UnterminatedLrcTags, 0, 0 },
        { "header with endless digits", Shape::HeaderWithEndlessDigits, 0, 0 },
        { "entries without text", Shape::EntriesWithoutText, 0, 0 },
        { "open brackets", Shape::OpenBrackets, 0, 0 },
        { "headers before a line separator", Shape::HeadersBeforeLineSeparator, 0, 0 },
        { "one KRC line of many entries", Shape::OneKrcLineOfManyEntries, 1, 0 },
        { "one LRC line of many tags", Shape::OneLrcLineOfManyTags, 0, int(fiveMegabytes / 10) },
    };
    for (const auto &row : rows) {
        QTest::addRow("%s, LRC", row.name) << row.shape << LyricFormat::Lrc << row.lrcLines;
        QTest::addRow("%s, KRC", row.name) << row.shape << LyricFormat::Krc << row.krcLines;
    }
}

void TestLyricParserFuzz::largeInputs()
{
    QFETCH(Shape, shape);
    QFETCH(LyricFormat, format);
    QFETCH(int, expectedLines);
    LyricParser parser;
    // The parser keeps its lines after the check, so they can be counted below without a second
    // parse.
    checkInvariants(parser, format, generate(shape, m_random));
    // The mixes have no predictable count and carry -1; for them the invariants alone decide.
    if (expectedLines >= 0)
        QCOMPARE(parser.getLyrics().size(), expectedLines);
}

QTEST_GUILESS_MAIN(TestLyricParserFuzz)
#include "tst_lyricparser_fuzz.moc"
