#pragma once
#include <chrono>

#include "platform/scene/FrameDemand.h"

namespace gb {

class FrameLoop;
class SdlWindow;

// The window's frame loop, one turn at a time: a frame that lasted the real time since the last
// one, then how long nothing needs the next frame. The desktop waits that long for input between
// turns; the browser, whose main loop runs the turns, asks for no frame for that long.
class WindowLoop {
 public:
  WindowLoop(FrameLoop& loop, SdlWindow& window, FrameDemand demand);

  double turn();  // real seconds the next frame may wait for input (0: at once)

 private:
  using Clock = std::chrono::steady_clock;
  FrameLoop& loop_;
  SdlWindow& window_;
  FrameDemand demand_;
  Clock::time_point last_;
  double waited_ = 0;  // what the last turn allowed to wait
};

// Runs turns until ended() says so: on the desktop in this call; in the browser by its main loop,
// from which this call never returns to the caller.
void runWindowLoop(WindowLoop& loop, SdlWindow& window, bool (*ended)(void*), void* context);

}  // namespace gb
