#pragma once

namespace gb {

// A window's place on the desktop, in screen coordinates (origin top left).
struct WindowFrame {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(WindowFrame, WindowFrame) = default;
};

// Where a window opens in the usable area of a display (the desktop without its panels): the
// size asked for, or with none (0 × 0) the 9 : 16 portrait frame scaled to fit with a margin; a
// window larger than the area keeps its size and starts at the area's top left. `titleBar` is
// the height the window manager adds above the window, kept on screen too.
WindowFrame placeWindow(WindowFrame usable, int width, int height, int titleBar);

}  // namespace gb
