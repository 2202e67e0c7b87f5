#include "lyricparser.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// File-local so that other files of the lyrics subsystem can define the same category without a symbol clash.
Q_LOGGING_CATEGORY(lcLyrics, "korvel.lyrics")

constexpr QChar byteOrderMark(0xFEFF);

// The offset value of "[offset:" is deliberately never applied.
constexpr std::array<QStringView, 8> lrcMetadataPrefixes { u"[ar:", u"[ti:", u"[al:", u"[by:", u"[offset:", u"[total:",
    u"[hash:", u"[sign:" };

// "[language:" carries a translation block that is not read.
constexpr std::array<QStringView, 11> krcMetadataPrefixes { u"[id:", u"[ar:", u"[ti:", u"[by:", u"[hash:", u"[al:",
    u"[sign:", u"[qq:", u"[total:", u"[offset:", u"[language:" };

// Entries whose whole text is one of these name who sings next; they are neither timed nor shown.
constexpr std::array<QStringView, 6> singerMarkers { u"男：", u"女：", u"男:", u"女:", u"Rap:", u"Rap：" };

template <std::size_t N> bool startsWithAny(QStringView piece, const std::array<QStringView, N> &prefixes)
{
    return std::any_of(
        prefixes.begin(), prefixes.end(), [piece](QStringView prefix) { return piece.startsWith(prefix); });
}

template <std::size_t N> bool isAnyOf(QStringView text, const std::array<QStringView, N> &candidates)
{
    return std::find(candidates.begin(), candidates.end(), text) != candidates.end();
}

// Splits the text into trimmed, non-empty pieces that are not metadata, hands each to appendLines and returns
// the collected lines sorted by start time.
template <std::size_t N, typename PieceParser>
QList<LyricLine> parsePieces(
    QStringView text, const std::array<QStringView, N> &metadataPrefixes, PieceParser appendLines)
{
    if (text.startsWith(byteOrderMark))
        text = text.mid(1);

    QList<LyricLine> lines;
    for (QStringView piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        piece = piece.trimmed();
        if (piece.isEmpty() || startsWithAny(piece, metadataPrefixes))
            continue;
        appendLines(piece, lines);
    }
    std::stable_sort(
        lines.begin(), lines.end(), [](const LyricLine &a, const LyricLine &b) { return a.time < b.time; });
    return lines;
}

// Every occurrence of a time tag in a piece is one of its matches (a tag holds no bracket inside), so removing
// the matched spans removes each matched tag's text wherever it occurs, in one pass.
QString withoutSpans(QStringView piece, const QList<QRegularExpressionMatch> &matches)
{
    QString text;
    text.reserve(piece.size());
    qsizetype kept = 0;
    for (const QRegularExpressionMatch &match : matches) {
        text.append(piece.mid(kept, match.capturedStart() - kept));
        kept = match.capturedEnd();
    }
    text.append(piece.mid(kept));
    return text;
}

// Seconds have no upper bound: a seconds text of 75 adds 75 s. Texts that are no int count as 0; the sum is
// taken in 64 bits so that no digits a caller passes can overflow it.
qint64 timeTextsToMs(QStringView minutes, QStringView seconds, QStringView hundredths)
{
    return qint64(minutes.toInt()) * 60000 + qint64(seconds.toInt()) * 1000 + qint64(hundredths.toInt()) * 10;
}

void appendLrcLines(QStringView piece, QList<LyricLine> &lines)
{
    static const QRegularExpression timeTag(QStringLiteral("\\[(\\d{2}):(\\d{2})\\.(\\d{2})\\]"));

    QList<QRegularExpressionMatch> tags;
    for (QRegularExpressionMatchIterator it = timeTag.globalMatch(piece); it.hasNext();)
        tags.append(it.next());

    const QString text = withoutSpans(piece, tags).trimmed();
    if (text.isEmpty())
        return;

    for (const QRegularExpressionMatch &tag : tags) {
        LyricLine line;
        line.time = timeTextsToMs(tag.capturedView(1), tag.capturedView(2), tag.capturedView(3));
        line.text = text;
        lines.append(line);
    }
}

void appendKrcLine(QStringView piece, QList<LyricLine> &lines)
{
    static const QRegularExpression lineHeader(QStringLiteral("\\[(\\d+),(\\d+)\\](.+)$"));
    static const QRegularExpression entryTag(QStringLiteral("<(\\d+),(\\d+),\\d+>([^<]+)"));

    const QRegularExpressionMatch header = lineHeader.match(piece);
    if (!header.hasMatch())
        return;

    LyricLine line;
    const QStringView content = header.capturedView(3);
    for (QRegularExpressionMatchIterator it = entryTag.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch entry = it.next();
        if (isAnyOf(entry.capturedView(3), singerMarkers))
            continue;
        LyricChar timed;
        timed.offset = entry.capturedView(1).toLongLong();
        timed.duration = entry.capturedView(2).toLongLong();
        timed.text = entry.captured(3);
        line.text.append(timed.text);
        line.chars.append(QVariant::fromValue(timed));
    }
    if (line.text.isEmpty())
        return;

    line.time = header.capturedView(1).toLongLong();
    line.duration = header.capturedView(2).toLongLong();
    line.charCount = int(line.chars.size());
    lines.append(line);
}

// Play positions and entry times come from outside; clamping keeps the comparisons defined at the extremes.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (qSubOverflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

struct EntryPosition
{
    int index = 0;
    float progress = 0.0f;
};

// rel is the play position relative to the line start. The first running entry wins; otherwise the highest
// finished one, fully sung; before the first entry, entry 0 not yet begun. An entry of duration 0 never runs.
EntryPosition entryPositionAt(const QVariantList &chars, qint64 rel)
{
    int highestFinished = -1;
    for (int i = 0; i < chars.size(); ++i) {
        const LyricChar entry = chars.at(i).value<LyricChar>();
        const qint64 end = saturatingAdd(entry.offset, entry.duration);
        if (entry.offset <= rel && rel < end)
            return { i, float(rel - entry.offset) / float(entry.duration) };
        if (rel >= end)
            highestFinished = i;
    }
    if (highestFinished >= 0)
        return { highestFinished, 1.0f };
    return {};
}

} // namespace

LyricParser::LyricParser(QObject *parent)
    : QObject(parent)
{ }

// What tells the two formats apart: the parser for one piece, its metadata and its log texts.
struct LyricParser::Format
{
    QList<LyricLine> (*parse)(QStringView text);
    const char *emptyWarning;
    const char *parsedPrefix;
    const char *parsedSuffix;
};

bool LyricParser::parseLyrics(const QString &lrcText)
{
    static const Format lrc { [](QStringView text) { return parsePieces(text, lrcMetadataPrefixes, appendLrcLines); },
        "歌词文本为空", "歌词解析完成，共", "行歌词" };
    return replaceLines(lrcText, lrc);
}

bool LyricParser::parseKRCLyrics(const QString &krcText)
{
    static const Format krc { [](QStringView text) { return parsePieces(text, krcMetadataPrefixes, appendKrcLine); },
        "KRC歌词文本为空", "KRC歌词解析完成，共", "行" };
    return replaceLines(krcText, krc);
}

// The old lines go first, so that a failed parse leaves none behind.
bool LyricParser::replaceLines(const QString &text, const Format &format)
{
    m_lines.clear();
    if (text.isEmpty()) {
        qCWarning(lcLyrics) << format.emptyWarning;
        return false;
    }
    m_lines = format.parse(text);
    qCDebug(lcLyrics) << format.parsedPrefix << m_lines.size() << format.parsedSuffix;
    Q_EMIT parselyricsuc();
    return !m_lines.isEmpty();
}

qint64 LyricParser::timeStringToMs(const QString &minutes, const QString &seconds, const QString &hundredths) const
{
    return timeTextsToMs(minutes, seconds, hundredths);
}

int LyricParser::getCurrentLineIndex(qint64 ms) const
{
    if (m_lines.isEmpty())
        return -1;
    const int last = int(m_lines.size()) - 1;
    if (ms < m_lines.first().time)
        return 0;
    if (ms >= m_lines.at(last).time)
        return last;

    int low = 0;
    int high = last;
    while (high >= low) {
        const int mid = low + (high - low) / 2;
        if (ms < m_lines.at(mid).time)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return high;
}

QString LyricParser::getLyricAtTime(qint64 ms)
{
    if (m_lines.isEmpty())
        return tr("暂无歌词");
    m_currentLineIndex = getCurrentLineIndex(ms);
    return m_lines.at(m_currentLineIndex).text;
}

int LyricParser::getCharIndexAtTime(qint64 ms) const
{
    if (m_lines.isEmpty())
        return -1;
    const LyricLine &line = m_lines.at(getCurrentLineIndex(ms));
    if (line.chars.isEmpty())
        return -1;
    return entryPositionAt(line.chars, saturatingSub(ms, line.time)).index;
}

float LyricParser::getCharProgressAtTime(qint64 ms) const
{
    if (m_lines.isEmpty())
        return 0.0f;
    const LyricLine &line = m_lines.at(getCurrentLineIndex(ms));
    if (line.chars.isEmpty())
        return 0.0f;
    return entryPositionAt(line.chars, saturatingSub(ms, line.time)).progress;
}

QVariantList LyricParser::getCurrentChars(qint64 ms) const
{
    if (m_lines.isEmpty())
        return {};
    return m_lines.at(getCurrentLineIndex(ms)).chars;
}
