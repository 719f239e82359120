#pragma once
#include <cstddef>

#include "platform/rx/Task.h"

namespace gb {

// Hands work from any thread (or from the main loop itself) to the main loop, which runs it
// later in the current or next frame, in the order posted. The queue keeps its storage from one
// frame to the next, so posting small work (see Task) allocates nothing once it has been used.
class MainLoopQueue {
 public:
  static void post(Task work);
  static void drain();  // main loop only: runs everything posted so far; errors are logged
  static void clear();  // drops pending work (scene unload)
  static size_t pending();
  // Called on the posting thread after each post, so that a loop waiting for input wakes up;
  // null: none.
  static void setWakeup(void (*wake)());
};

}  // namespace gb
