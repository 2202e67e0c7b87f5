#pragma once

namespace Platform {

// Hands memory the program has freed back to the system where the allocator keeps it for reuse (glibc keeps freed
// blocks of every thread's heap until told otherwise); elsewhere it does nothing.
void returnFreedMemory();

} // namespace Platform
