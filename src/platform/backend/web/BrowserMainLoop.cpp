#include <emscripten.h>
#include <emscripten/threading.h>

#include <cmath>

#include "platform/backend/WindowLoop.h"
#include "platform/backend/web/BrowserPage.h"
#include "platform/rx/MainLoopQueue.h"

namespace gb {
namespace {

// The browser calls the turns; between them the page's own listeners and the main-loop queue
// wake a loop that paused because nothing needed a frame.
struct Running {
  WindowLoop* loop = nullptr;
  bool (*ended)(void*) = nullptr;
  void* context = nullptr;
  bool paused = false;
  long timer = 0;
};
Running gRun;

void wake() {
  if (gRun.timer) emscripten_clear_timeout(gRun.timer);
  gRun.timer = 0;
  if (!gRun.paused) return;
  gRun.paused = false;
  emscripten_resume_main_loop();
}

void wakeAfterWait(void*) {
  gRun.timer = 0;
  wake();
}

void wakeFromAnyThread() {
  if (emscripten_is_main_runtime_thread()) wake();
  else emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, &wake);
}

void turn() {
  if (gRun.ended(gRun.context)) {
    emscripten_cancel_main_loop();
    MainLoopQueue::setWakeup(nullptr);
    BrowserPage::ended();
    return;
  }
  double idle = gRun.loop->turn();
  BrowserPage::frameShown();
  if (idle <= 0) return;
  // No animation frames are asked for while nothing moves: input or the deadline resumes them.
  emscripten_pause_main_loop();
  gRun.paused = true;
  if (std::isfinite(idle)) gRun.timer = emscripten_set_timeout(&wakeAfterWait, idle * 1000, nullptr);
}

}  // namespace

void runWindowLoop(WindowLoop& loop, SdlWindow&, bool (*ended)(void*), void* context) {
  gRun = Running{&loop, ended, context};
  MainLoopQueue::setWakeup(&wakeFromAnyThread);
  BrowserPage::onInput(&wake);
  // 0 frames per second: the browser's own animation frames. Never returns to the caller.
  emscripten_set_main_loop(&turn, 0, 1);
}

}  // namespace gb
