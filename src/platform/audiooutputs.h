// Which of mpv's audio output drivers the player tries first on this system.
#pragma once

namespace Platform {

// mpv's "ao" list, or nullptr for mpv's own order. On Linux the PulseAudio protocol comes first (PipeWire serves it
// too), so that a system without a PipeWire daemon does not log its client's complaints at every song.
const char *audioOutputDrivers();

} // namespace Platform
