/*
 * Parses a text and then tests the parser against rules that hold for whatever came in, returning
 * the first broken rule as text and an empty string when none is broken. The stored lines are
 * checked first, for their fields, their entries and their order. The queries come second, at
 * extreme and random positions, because the checks on them rely on lines already known to be
 * sorted. getLyricAtTime() changes state in the parser, the index that getcurindex() reports, so
 * the checks read that index after the query.
 */
#include "lyricinvariants.h"

#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace {

// Adds without wrapping. A sum can overflow only when both terms have the same sign, so the sign
// of b tells which end was passed: the maximum plus 1 stays the maximum.
qint64 clampedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Rebuilds the line text from the entries: "Hello ", "big " and "world" must join to "Hello big
// world", spaces included.
QString entriesViolation(const LyricLine &line)
{
    QString joined;
    for (const QVariant &value : line.chars) {
        // value<LyricChar>() on another type would yield a default-built entry, so the type is
        // checked before reading.
        if (value.metaType() != QMetaType::fromType<LyricChar>())
            return QStringLiteral("entry is no LyricChar");
        const LyricChar entry = value.value<LyricChar>();
        if (entry.offset < 0 || entry.duration < 0)
            return QStringLiteral("negative entry offset or duration");
        // A '<' here would mean that the start of a tag was taken for words.
        if (entry.text.isEmpty() || entry.text.contains(u'<'))
            return QStringLiteral("entry text empty or holding '<'");
        joined += entry.text;
    }
    if (joined != line.text)
        return QStringLiteral("line text is not the joined entry texts");
    return {};
}

QString lineViolation(const LyricLine &line, LyricFormat format)
{
    if (line.text.isEmpty())
        return QStringLiteral("empty line text");
    // charCount is stored beside the list, so the two could drift apart.
    if (line.charCount != line.chars.size())
        return QStringLiteral("charCount %1 but %2 entries").arg(line.charCount).arg(line.chars.size());
    if (line.time < 0 || line.duration < 0)
        return QStringLiteral("negative line time or duration");
    // Both outcomes return, so the checks below see KRC lines only.
    if (format == LyricFormat::Lrc)
        return line.chars.isEmpty() && line.duration == 0 ? QString() : QStringLiteral("LRC line with KRC fields");
    if (line.chars.isEmpty())
        return QStringLiteral("KRC line without entries");
    return entriesViolation(line);
}

// Equal times pass, since one time may occur twice; only a step backwards is reported.
QString linesViolation(const QList<LyricLine> &lines, LyricFormat format)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines.at(i - 1).time > lines.at(i).time)
            return QStringLiteral("lines %1 and %2 out of order").arg(i - 1).arg(i);
        const QString violation = lineViolation(lines.at(i), format);
        if (!violation.isEmpty())
            return QStringLiteral("line %1: %2").arg(i).arg(violation);
    }
    return {};
}

QString emptyListQueryViolation(LyricParser &parser, qint64 position)
{
    // Read before the queries and compared last: without lines, getLyricAtTime() must leave the
    // index as it was.
    const qint64 storedIndex = parser.getcurindex();
    if (parser.getCurrentLineIndex(position) != -1 || parser.getCharIndexAtTime(position) != -1
        || parser.getCharProgressAtTime(position) != 0.0f || !parser.getCurrentChars(position).isEmpty()
        || parser.getLyricAtTime(position) != QStringLiteral("暂无歌词") || parser.getcurindex() != storedIndex)
        return QStringLiteral("queries without lines answer as if there were some");
    return {};
}

// The chosen line is the last one started by the position (the first before any started), and the word
// queries stay within it.
QString queryViolation(LyricParser &parser, const QList<LyricLine> &lines, qint64 position)
{
    const int lineIndex = parser.getCurrentLineIndex(position);
    if (lineIndex < 0 || lineIndex >= lines.size())
        return QStringLiteral("line index %1 out of range").arg(lineIndex);
    if (lineIndex > 0 && lines.at(lineIndex).time > position)
        return QStringLiteral("line %1 has not started").arg(lineIndex);
    // With <=, lines of equal time must resolve to the last of them. Looking at one neighbour is
    // enough because the lines are sorted.
    if (lineIndex + 1 < lines.size() && lines.at(lineIndex + 1).time <= position)
        return QStringLiteral("line %1 is not the last started").arg(lineIndex);

    const LyricLine &line = lines.at(lineIndex);
    const int charIndex = parser.getCharIndexAtTime(position);
    const bool charIndexInRange
        = line.chars.isEmpty() ? charIndex == -1 : charIndex >= 0 && charIndex < line.chars.size();
    if (!charIndexInRange)
        return QStringLiteral("entry index %1 out of range").arg(charIndex);
    // Written as a negated range so that NaN fails too; every comparison with NaN is false.
    const float progress = parser.getCharProgressAtTime(position);
    if (!(progress >= 0.0f && progress <= 1.0f))
        return QStringLiteral("progress %1 outside [0, 1]").arg(progress);
    if (parser.getCurrentChars(position).size() != line.chars.size())
        return QStringLiteral("current entries are not those of line %1").arg(lineIndex);
    // The order matters: getLyricAtTime() stores the index that getcurindex() then returns.
    if (parser.getLyricAtTime(position) != line.text || parser.getcurindex() != lineIndex)
        return QStringLiteral("getLyricAtTime disagrees with getCurrentLineIndex");
    return {};
}

// Random positions near line starts and at entry boundaries, where off-by-one faults show.
qint64 probePosition(const QList<LyricLine> &lines, QRandomGenerator &random)
{
    // lines must not be empty; queriesViolation() returns before it gets here in that case.
    const LyricLine &line = lines.at(random.bounded(int(lines.size())));
    const qint64 jitter = qint64(random.bounded(3)) - 1;
    // LRC lines, and about a quarter of the draws for KRC lines, probe within 2000 ms either side
    // of the line start.
    if (line.chars.isEmpty() || random.bounded(4) == 0)
        return clampedAdd(line.time, qint64(random.bounded(4001)) - 2000);
    const LyricChar entry = line.chars.at(random.bounded(int(line.chars.size()))).value<LyricChar>();
    const qint64 start = clampedAdd(line.time, entry.offset);
    return clampedAdd(random.bounded(2) ? start : clampedAdd(start, entry.duration), jitter);
}

QString queriesViolation(
    LyricParser &parser, const QList<LyricLine> &lines, QRandomGenerator &random, qint64 queryBudget)
{
    const qint64 extremes[] = { std::numeric_limits<qint64>::min(), -1, 0, std::numeric_limits<qint64>::max() };
    if (lines.isEmpty())
        return emptyListQueryViolation(parser, extremes[random.bounded(4)]);

    qsizetype mostEntries = 0;
    for (const LyricLine &line : lines)
        mostEntries = std::max(mostEntries, line.chars.size());
    // The cost of a probe is taken as four visits per entry of the longest line; the + 1 keeps the
    // divisor above zero for LRC. A budget of 200,000 gives 500 probes for 99 entries, while 9
    // entries would give 5000 and are cut to 3000. At least 20 run, however long the line.
    const qint64 probes = std::clamp<qint64>(queryBudget / (4 * (mostEntries + 1)), 20, 3000);
    for (qint64 i = 0; i < probes + 4; ++i) {
        const qint64 position = i < 4 ? extremes[i] : probePosition(lines, random);
        const QString violation = queryViolation(parser, lines, position);
        if (!violation.isEmpty())
            return QStringLiteral("at %1 ms: %2").arg(position).arg(violation);
    }
    return {};
}

} // namespace

QString lyricInvariantViolation(
    LyricParser &parser, LyricFormat format, const QString &text, QRandomGenerator &random, qint64 queryBudget)
{
    const bool parsed = format == LyricFormat::Lrc ? parser.parseLyrics(text) : parser.parseKRCLyrics(text);
    const QList<LyricLine> lines = parser.getLyrics();
    // Success must mean that there are lines, so the two flags have to differ.
    if (parsed == lines.isEmpty())
        return QStringLiteral("parse result disagrees with the lines");
    QString violation = linesViolation(lines, format);
    if (violation.isEmpty())
        violation = queriesViolation(parser, lines, random, queryBudget);
    return violation;
}
