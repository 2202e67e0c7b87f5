// The decoded KRC text of a song: metadata lines, then one timed line per sung line with one tag per word.
#pragma once

#include "songcomposer.h"

#include <QString>

struct KrcHeader
{
    QString title;
    QString singer;
    QString album;
    QString hash;
};

QString buildKrcLyric(const KrcHeader &header, const SongScore &score);
