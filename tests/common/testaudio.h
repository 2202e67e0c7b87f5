// Audio that tests play through the real media player: generated, so no sample file is needed.
#pragma once

#include <QByteArray>

namespace TestAudio {

inline constexpr int sampleRate = 44100;
inline constexpr int channels = 2;
inline constexpr int bytesPerSecond = sampleRate * channels * 2;
inline constexpr int wavHeaderBytes = 44;

// A 16-bit PCM stereo WAV of a simple melody (a new note every quarter second), durationMs long.
// 44.1 kHz stereo is 176400 bytes a second, so 512000 bytes are about 2.9 s of audio. A higher sample rate gives
// more bytes per second of song, for tests that need a download to fall behind playback quickly.
QByteArray melodyWav(int durationMs, int rate = sampleRate);

} // namespace TestAudio
