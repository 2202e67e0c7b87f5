// Composes a short song around its lyric: every sung word gets one melody note, so the lyric timing is the score.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ScoreNote
{
    qint64 startMs = 0;
    qint64 durationMs = 0;
    int midiPitch = 0;
};

enum class DrumKind { Kick, Snare, HiHat };

struct DrumHit
{
    qint64 startMs = 0;
    DrumKind kind = DrumKind::Kick;
};

// One sung word: the span of its melody note slot.
struct SungWord
{
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QString text;
};

struct SungLine
{
    QList<SungWord> words;

    qint64 startMs() const { return words.first().startMs; }
    qint64 endMs() const { return words.last().startMs + words.last().durationMs; }
};

struct SongScore
{
    int tempoBpm = 100;
    qint64 lengthMs = 0;
    QList<ScoreNote> melody; // one note per sung word, in time order
    QList<ScoreNote> bass;
    QList<ScoreNote> chords;
    QList<DrumHit> drums;
    QList<SungLine> lines;
};

// Each element of lyricLines is one line split into sung words (a Chinese character or an English word with its
// trailing space). A line holds at most maxWordsPerLine words; longer lines are cut.
SongScore composeSong(quint64 seed, const QList<QStringList> &lyricLines);

// A test score: one short tone at the start of every second and silence between, so that recordings of two players
// can be lined up to the millisecond by the tones' onsets.
SongScore tonePerSecond(int midiPitch, qint64 lengthMs);
inline constexpr qint64 tonePerSecondToneMs = 100;

inline constexpr int maxWordsPerLine = 12;

// A lyric line split into the words that are sung one note each.
QStringList splitIntoSungWords(const QString &line);
