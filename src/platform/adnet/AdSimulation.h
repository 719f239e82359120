#pragma once
#include "platform/adnet/SdkClock.h"
#include "platform/adnet/SdkWorker.h"

namespace gb {

enum class AdFill {
  Always,  // every load completes after the load delay
  Never,   // no load fills: the primary network reports it failed after the load delay, the
           // second network's placements wait for fill to come back
};

// How a simulated ad network behaves. Both networks take the same settings.
struct AdSimulation {
  const SdkClock* clock = nullptr;  // required; must outlive the network
  SdkTiming timing = SdkTiming::WallClock;
  AdFill fill = AdFill::Always;
  double loadDelay = 1.0;    // seconds from a load to its completion
  double videoLength = 5.0;  // seconds of a video's countdown
};

}  // namespace gb
