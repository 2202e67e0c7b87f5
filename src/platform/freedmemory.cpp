#include "freedmemory.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Platform {

void limitHeapGrowth()
{
#ifdef __GLIBC__
    // glibc fixes its bound on the number of heaps once more than a few exist.
    mallopt(M_ARENA_MAX, mallocHeaps);
    // An explicit threshold also stops glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, int(separatelyMappedBytes));
#endif
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace Platform
