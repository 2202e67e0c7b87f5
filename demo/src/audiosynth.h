// Renders a song score into a mono 16-bit PCM WAV file.
#pragma once

#include "songcomposer.h"

#include <QByteArray>

inline constexpr int demoSampleRate = 22050;

// The size in bytes of the WAV file that renderWav gives for a song of this length.
qint64 wavSizeForLength(qint64 lengthMs);

QByteArray renderWav(const SongScore &score);

// Equal-tempered frequency of a MIDI pitch.
double frequencyOfPitch(int midiPitch);
