#include "platform/device/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ where it applies: the check below needs a system header first

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gb {

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void keepLargeBlocksApart() {
#if defined(__GLIBC__)
  // Setting the bound also ends glibc's raising of it, and with it the raising of the free space
  // that the heap keeps at its top when it shrinks: that is set here instead, or the blocks that
  // a frame allocates and frees (SDL's scratch pictures for scaling) would be handed back and
  // faulted in again in every frame.
  mallopt(M_MMAP_THRESHOLD, int(kOwnPagesBytes));
  mallopt(M_TOP_PAD, int(kOwnPagesBytes / 2));
#endif
}

void keepFewArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, kArenas);
#endif
}

}  // namespace gb
