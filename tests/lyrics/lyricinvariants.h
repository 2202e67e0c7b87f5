// What must hold after any parse, whatever the input: shared by the randomized test and the libFuzzer target.
#pragma once

#include "lyrics/lyricparser.h"

#include <QRandomGenerator>
#include <QString>

enum class LyricFormat { Lrc, Krc };

// Parses text in the given format and returns the first broken invariant, or an empty text. Up to queryBudget
// entry visits are spent on queries at random positions and at the boundaries of lines and entries.
QString lyricInvariantViolation(LyricParser &parser, LyricFormat format, const QString &text, QRandomGenerator &random,
    qint64 queryBudget = 2'000'000);
