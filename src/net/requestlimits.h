// How much a request may take in and for how long, so that an oversized, endless or trickling answer ends as a
// failure instead of filling memory or waiting for ever.
#pragma once

#include <QtGlobal>

namespace Net {

struct RequestLimits
{
    qint64 maxBytes = 0; // the body is cut off the moment it passes this count
    int deadlineMs = 0; // the whole request, from its start, however steadily data arrives
    int inactivityMs = 0; // silence between two pieces of data; 0 leaves only the deadline
};

// The service's JSON answers are a few hundred kilobytes; anything past this is not a real answer.
inline constexpr qint64 maxServiceAnswerBytes = 4 * 1024 * 1024;

// The larger service answers: lists of songs or playlists, lyrics.
inline constexpr RequestLimits serviceAnswerLimits { maxServiceAnswerBytes, 15000, 10000 };

// Answers of a few fields (a login, a play URL, the update check, the hot keywords) are a few kilobytes at most.
inline constexpr qint64 maxSmallAnswerBytes = 256 * 1024;
inline constexpr RequestLimits smallAnswerLimits { maxSmallAnswerBytes, 15000, 10000 };

// Cover pictures are a few hundred kilobytes; one that takes longer than this to arrive is not worth waiting for.
inline constexpr RequestLimits pictureLimits { 8 * 1024 * 1024, 15000, 10000 };

// Installers are tens of megabytes; a slow line may take minutes, a stalled one is given up after half a minute.
inline constexpr RequestLimits installerLimits { 256 * 1024 * 1024, 20 * 60 * 1000, 30000 };

} // namespace Net
