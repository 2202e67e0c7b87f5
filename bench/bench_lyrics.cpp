// Cost of parsing a song's KRC lyric and of the lyric step of one playback-position update.
#include "lyrics/lyricparser.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The run and round counts are odd so that median() lands on a true middle value: index 100 of 201
// runs, index 10 of 21 rounds.
constexpr int lineCount = 200;
constexpr int parseRuns = 201;
constexpr int stepRounds = 21;
constexpr int stepsPerRound = 20000;

// A song of about ten minutes: lines one after another, 8 to 12 timed characters each.
QString songLyric(QRandomGenerator &random)
{
    QStringList lines { QStringLiteral("[id:$00000000]"), QStringLiteral("[ar:Singer]"), QStringLiteral("[ti:Title]"),
        QStringLiteral("[offset:0]") };
    qint64 lineStart = 1000;
    for (int i = 0; i < lineCount; ++i) {
        QString entries;
        qint64 offset = 0;
        // The upper bound is exclusive, so n is 8 to 12.
        for (int e = 0, n = random.bounded(8, 13); e < n; ++e) {
            const int duration = random.bounded(80, 400);
            entries
                += QStringLiteral("<%1,%2,0>%3").arg(offset).arg(duration).arg(QChar(0x4E00 + random.bounded(2000)));
            offset += duration;
        }
        // The line's own tag needs the summed duration, so it is put together after its entries.
        // Durations of 100 and 250 give entries at 0 and 100, counted from the line's start, and a
        // line duration of 350.
        lines << QStringLiteral("[%1,%2]").arg(lineStart).arg(offset) + entries;
        // The gap of at least 200 ms keeps lines in ascending order without overlap.
        lineStart += offset + random.bounded(200, 1500);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Takes its own copy to sort; values must not be empty, or at() throws.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double medianParseMs(LyricParser &parser, const QString &lyric)
{
    std::vector<double> runs;
    QElapsedTimer timer;
    for (int i = 0; i < parseRuns; ++i) {
        timer.start();
        parser.parseKRCLyrics(lyric);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(runs);
}

// What the playback coordinator asks on every position update.
// The answers add up into sink, so that no call can be optimised away.
double medianStepUs(LyricParser &parser, const std::vector<qint64> &positions, qint64 &sink)
{
    std::vector<double> rounds;
    QElapsedTimer timer;
    for (int round = 0; round < stepRounds; ++round) {
        timer.start();
        for (qint64 position : positions) {
            sink += parser.getLyricAtTime(position).size();
            sink += parser.getCharIndexAtTime(position);
            // Scaled before the cast so the fraction counts: a progress of 0.25 adds 250, not 0.
            sink += qint64(parser.getCharProgressAtTime(position) * 1000.0f);
            sink += parser.getCurrentChars(position).size();
        }
        // Nanoseconds to microseconds per position: a round of 40 ms over 20000 positions gives 2
        // us.
        rounds.push_back(double(timer.nsecsElapsed()) / 1e3 / double(positions.size()));
    }
    return median(rounds);
}

} // namespace

int main()
{
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.lyrics.debug=false"));
    // The fixed seed repeats the same lyric and positions on each run. Both come from this one
    // generator, so another draw in songLyric() also shifts the positions.
    QRandomGenerator random(20240611);
    const QString lyric = songLyric(random);

    LyricParser parser;
    // Must come before getLyrics() and the step timing, which use the lyric these runs leave in
    // the parser.
    const double parseMs = medianParseMs(parser, lyric);
    const QList<LyricLine> lines = parser.getLyrics();

    std::vector<qint64> positions;
    // Reaches 2 s past the last line's end, so some lookups can fall after the lyric; last() needs
    // at least one parsed line.
    const qint64 end = lines.last().time + lines.last().duration + 2000;
    for (int i = 0; i < stepsPerRound; ++i)
        positions.push_back(random.bounded(end));
    qint64 sink = 0;
    const double stepUs = medianStepUs(parser, positions, sink);

    std::printf(
        "KRC lyric: %d lines, %lld characters of text\n", int(lines.size()), static_cast<long long>(lyric.size()));
    std::printf("parse (median of %d runs): %.3f ms\n", parseRuns, parseMs);
    std::printf(
        "lyric step per position update (median of %d rounds of %d): %.3f us\n", stepRounds, stepsPerRound, stepUs);
    return 0;
}
