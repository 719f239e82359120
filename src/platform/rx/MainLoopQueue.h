#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace gb {

// Hands work from any thread (or from the main loop itself) to the main loop, which runs it
// later in the current or next frame, in the order posted.
class MainLoopQueue {
 public:
  static void post(std::function<void()> work);
  static void drain();  // main loop only: runs everything posted so far; errors are logged
  static void clear();  // drops pending work (scene unload)
  static size_t pending();
};

}  // namespace gb
