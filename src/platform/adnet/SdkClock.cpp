/*
 * Measures seconds since construction on a clock that never goes back.
 */
#include "platform/adnet/SdkClock.h"

namespace gb {

double SteadySdkClock::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace gb
