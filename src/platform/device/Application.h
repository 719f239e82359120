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

  // Whether a share opens the system's share sheet (a phone: true, the default). A desktop has
  // none: the picture opens in the image viewer and the text goes to the clipboard.
  static void setShareSheet(bool has);
  static bool hasShareSheet();

  static void reset();  // a fresh run: no quit asked, screen sleep as the system has it
};

}  // namespace gb
