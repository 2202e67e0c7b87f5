/*
 * Turns a seed and a lyric into a timed score. The Composer constructor draws key and tempo, then
 * compose() sets the melody and word times line by line, and after that chords, bass and drums bar
 * by bar. The random choices come one after another from the same generator, so a draw added,
 * dropped or moved changes the later choices for a given seed. Positions are counted in eighths
 * from the start of the song and become milliseconds in msOfEighth. splitIntoSungWords cuts text
 * into the words composeSong expects, and tonePerSecond builds its score without any of this.
 */
#include "songcomposer.h"

#include "demorandom.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

constexpr int beatsPerBar = 4;
constexpr int barsPerLine = 2;
constexpr int introBars = 2;
constexpr int outroBars = 2;
// A line's notes fit into the first 14 of its 16 eighths; the last two are a breath before the next line.
constexpr int eighthsForWords = 14;

using Chord = std::array<int, 3>;

// Pentatonic scales keep any random walk sounding like a tune.
constexpr std::array<int, 5> majorPentatonic = { 0, 2, 4, 7, 9 };
constexpr std::array<int, 5> minorPentatonic = { 0, 3, 5, 7, 10 };
// I V vi IV and i VI III VII, as triads in semitones above the key's root.
constexpr std::array<Chord, 4> majorProgression = { { { 0, 4, 7 }, { 7, 11, 14 }, { 9, 12, 16 }, { 5, 9, 12 } } };
constexpr std::array<Chord, 4> minorProgression = { { { 0, 3, 7 }, { 8, 12, 15 }, { 3, 7, 10 }, { 10, 14, 17 } } };

struct Key
{
    int root = 60;
    bool minor = false;

    // Steps beyond the scale's five notes continue an octave higher: with root 60 in major, step 7
    // is octave 1 and index 2, so 60 + 12 + 4 = 76. The step must not be negative, or the
    // remainder would index outside the scale.
    int pitchOfStep(int step) const
    {
        const auto &scale = minor ? minorPentatonic : majorPentatonic;
        const int octave = step / int(scale.size());
        return root + 12 * octave + scale[size_t(step % int(scale.size()))];
    }
    // The progression repeats every four bars from the start of the intro, so the first sung line,
    // at bar 2, begins on the third chord and the second line on the first.
    const Chord &chordOfBar(int bar) const
    {
        const auto &progression = minor ? minorProgression : majorProgression;
        return progression[size_t(bar % int(progression.size()))];
    }
};

// Slot lengths in eighths for the words of one line: mostly short notes, a held note at the end.
QList<int> rhythmOfLine(int wordCount, DemoRandom &random)
{
    // Needs at least one word, since last() has no element in an empty list; composeLine returns
    // before calling it for an empty line.
    QList<int> lengths(wordCount, 1);
    lengths.last() = 3;
    // Five words start as 1 1 1 1 3, which is 7 eighths and leaves 7 to hand out; twelve words
    // fill all 14 and leave none.
    int spare = eighthsForWords - (wordCount - 1) - 3;
    // The attempts are bounded because lines of one to three words reach their caps before the
    // spare is used up: two words hold at most 3 + 6 = 9 eighths.
    for (int attempt = 0; spare > 0 && attempt < 64; ++attempt) {
        const int i = random.bounded(0, wordCount - 1);
        const int cap = i == wordCount - 1 ? 6 : 3;
        if (lengths[i] < cap) {
            ++lengths[i];
            --spare;
        }
    }
    return lengths;
}

// Scale steps of a line's melody: a walk of small steps that comes to rest on the root or the fifth.
QList<int> contourOfLine(int wordCount, DemoRandom &random)
{
    constexpr int lowestStep = 0;
    constexpr int highestStep = 9; // two octaves of the pentatonic scale
    QList<int> steps;
    int step = random.bounded(2, 6);
    for (int i = 0; i < wordCount; ++i) {
        steps.append(step);
        int move = random.bounded(-2, 2);
        if (move == 0 && random.chance(0.6))
            move = random.chance(0.5) ? 1 : -1;
        // The clamp also keeps the steps valid for pitchOfStep, which cannot take a negative one.
        step = std::clamp(step + move, lowestStep, highestStep);
    }
    const int last = steps.last();
    const std::array<int, 4> restingSteps = { 0, 3, 5, 8 };
    // On a tie the earlier entry wins: step 4 is as near to 3 as to 5 and becomes 3, the fifth.
    steps.last() = *std::min_element(restingSteps.begin(), restingSteps.end(),
        [last](int a, int b) { return std::abs(a - last) < std::abs(b - last); });
    return steps;
}

class Composer
{
public:
    Composer(quint64 seed, const QList<QStringList> &lyricLines)
        : m_random(seed)
        , m_lyric(lyricLines)
    {
        m_key.root = m_random.bounded(57, 65);
        m_key.minor = m_random.chance(0.45);
        m_score.tempoBpm = m_random.bounded(88, 120);
        // An eighth is half a beat, so 60000 / 2 / tempo: 300 ms at 100 beats per minute.
        m_eighthMs = 30000.0 / m_score.tempoBpm;
    }

    SongScore compose()
    {
        // Three lines give 2 + 6 + 2 = 10 bars, with the lines at bars 2, 4 and 6. An empty line
        // keeps its two accompanied bars but adds no entry to the score's lines.
        const int lineCount = int(m_lyric.size());
        const int totalBars = introBars + barsPerLine * lineCount + outroBars;
        for (int line = 0; line < lineCount; ++line)
            composeLine(line, introBars + barsPerLine * line);
        for (int bar = 0; bar < totalBars; ++bar)
            accompanyBar(bar, bar == totalBars - 1);
        m_score.lengthMs = msOfEighth(totalBars * beatsPerBar * 2) + 400;
        return m_score;
    }

private:
    // Converting from the song's start each time keeps the rounding from adding up: at tempo 110
    // eighth 3 falls at 818 ms, while three rounded eighths would give 816.
    qint64 msOfEighth(int eighths) const { return qint64(eighths * m_eighthMs); }
    // The bass plays a chord tone in the octave below the key's root.
    int bassPitch(int interval) const { return m_key.root - 12 + interval % 12; }

    void composeLine(int line, int firstBar)
    {
        QStringList words = m_lyric[line].mid(0, maxWordsPerLine);
        if (words.isEmpty())
            return;
        const QList<int> rhythm = rhythmOfLine(int(words.size()), m_random);
        const QList<int> contour = contourOfLine(int(words.size()), m_random);
        SungLine sung;
        int eighth = firstBar * beatsPerBar * 2;
        for (int i = 0; i < words.size(); ++i) {
            const qint64 start = msOfEighth(eighth);
            // The slot is the difference of two rounded starts, so each slot ends exactly where
            // the next begins. The word gets the whole slot, the note a little less: 270 of 300
            // ms.
            const qint64 slot = msOfEighth(eighth + rhythm[i]) - start;
            // A short gap between notes lets each word start audibly.
            const qint64 sounding = std::max<qint64>(slot - std::max<qint64>(slot / 10, 25), slot / 2);
            m_score.melody.append({ start, sounding, m_key.pitchOfStep(contour[i]) });
            sung.words.append({ start, slot, words[i] });
            eighth += rhythm[i];
        }
        m_score.lines.append(sung);
    }

    void accompanyBar(int bar, bool lastBar)
    {
        const qint64 barStart = msOfEighth(bar * beatsPerBar * 2);
        const qint64 barLength = msOfEighth((bar + 1) * beatsPerBar * 2) - barStart;
        // The last bar's index is odd for any number of lines, so the progression alone would
        // never end on its first chord; the song closes on it here.
        const Chord &chord = lastBar ? m_key.chordOfBar(0) : m_key.chordOfBar(bar);
        for (int interval : chord)
            m_score.chords.append({ barStart, barLength, m_key.root + interval });
        const qint64 halfBar = barLength / 2;
        m_score.bass.append({ barStart, halfBar - 20, bassPitch(chord[0]) });
        if (!lastBar)
            m_score.bass.append({ barStart + halfBar, halfBar - 20, bassPitch(chord[m_random.chance(0.5) ? 0 : 2]) });
        if (lastBar) {
            m_score.drums.append({ barStart, DrumKind::Kick });
            return;
        }
        for (int eighth = 0; eighth < beatsPerBar * 2; ++eighth) {
            const qint64 at = msOfEighth(bar * beatsPerBar * 2 + eighth);
            m_score.drums.append({ at, DrumKind::HiHat });
            if (eighth == 0 || eighth == 4 || (eighth == 5 && m_random.chance(0.3)))
                m_score.drums.append({ at, DrumKind::Kick });
            if (eighth == 2 || eighth == 6)
                m_score.drums.append({ at, DrumKind::Snare });
        }
    }

    DemoRandom m_random;
    const QList<QStringList> &m_lyric;
    Key m_key;
    double m_eighthMs = 300;
    SongScore m_score;
};

} // namespace

SongScore composeSong(quint64 seed, const QList<QStringList> &lyricLines)
{
    return Composer(seed, lyricLines).compose();
}

QStringList splitIntoSungWords(const QString &line)
{
    static const QRegularExpression latinLetter(QStringLiteral("[A-Za-z]"));
    QStringList words;
    // One Latin letter anywhere makes the whole line split at spaces only, so Chinese characters
    // in a mixed line stay together between spaces.
    if (line.contains(latinLetter)) {
        const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < pieces.size(); ++i)
            words.append(i + 1 < pieces.size() ? pieces[i] + QLatin1Char(' ') : pieces[i]);
        return words;
    }
    for (const QChar c : line) {
        if (c.isSpace())
            continue;
        // Punctuation is not sung; it stays with the word before it.
        if (c.isPunct() && !words.isEmpty())
            words.last().append(c);
        else
            words.append(QString(c));
    }
    return words;
}

SongScore tonePerSecond(int midiPitch, qint64 lengthMs)
{
    SongScore score;
    score.tempoBpm = 60;
    score.lengthMs = lengthMs;
    // A tone that would not end within the length is left out: 2100 ms holds three tones, 2099 ms
    // only two.
    for (qint64 startMs = 0; startMs + tonePerSecondToneMs <= lengthMs; startMs += 1000)
        score.melody.append({ startMs, tonePerSecondToneMs, midiPitch });
    return score;
}
