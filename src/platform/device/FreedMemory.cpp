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
  // Setting the bound also ends glibc's raising of it.
  mallopt(M_MMAP_THRESHOLD, int(kOwnPagesBytes));
#endif
}

}  // namespace gb
