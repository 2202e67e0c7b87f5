#pragma once

#include <cstddef>

namespace Platform {

// Blocks of at least this many bytes are mapped on their own and go back to the system as soon as they are freed.
constexpr std::size_t separatelyMappedBytes = 256 * 1024;

// How many malloc heaps the program's threads share at most (glibc's default is eight per core). Each heap grows on
// its own and reuses only its own freed blocks; with dozens of threads taking turns over a song (mpv's demuxer,
// decoder and output, the image loaders, the network), the live blocks left scattered through many heaps kept pages
// resident that a few shared heaps reuse for the next song.
constexpr int mallocHeaps = 4;

// Set before the first thread starts. With glibc: the threads share at most mallocHeaps heaps, and blocks of
// separatelyMappedBytes and more (decoded covers and backgrounds, their textures, media buffers: a few per song) get
// mappings of their own. By default glibc raises that bound to the largest block freed so far (up to 32 MiB), after
// which such blocks come from the threads' heaps, where blocks of a song's different sizes leave holes that the next
// song's do not fit: the heaps grew by about a megabyte per song played. Elsewhere it does nothing.
void limitHeapGrowth();

// Hands memory the program has freed back to the system where the allocator keeps it for reuse (glibc keeps freed
// blocks of every thread's heap until told otherwise); elsewhere it does nothing.
void returnFreedMemory();

} // namespace Platform
