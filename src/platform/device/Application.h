#pragma once

namespace gb {

// Process-wide requests that the app makes of its host: ending the run and keeping the screen
// awake. The frame loop reads the quit flag after each frame; the window backend applies the
// screen-sleep flag. Safe from any thread.
class Application {
 public:
  static void requestQuit();
  static bool quitRequested();

  static void setScreenSleepNever(bool never);  // true: the screen never dims while the app runs
  static bool isScreenSleepNever();

  static void reset();  // a fresh run: no quit asked, screen sleep as the system has it
};

}  // namespace gb
