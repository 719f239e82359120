#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Scene.h"
#include "platform/ui/Display.h"

namespace gb {

// The desktop window: resizable, portrait by default, with a hardware renderer where there is
// one (else, or where GL itself draws in software and SDL_RENDER_DRIVER names none, SDL's
// software renderer) and vsync, paced by the window where the present does not wait. Polling turns mouse and touch into the pointer, Escape and the
// Android back key into the back key, and a close request into quitRequested(). Installs itself
// as the Display and the text engine while it exists; one at a time.
class SdlWindow : public Display {
 public:
  struct Options {
    std::string title = "Glimmerbox";
    int width = 0, height = 0;  // pixels; 0 × 0: the portrait frame that fits the display
    bool software = false;  // skip the hardware renderer
    std::string icon;       // a picture file for the window manager (empty: none), read
                            // once the first frame is presented
  };
  explicit SdlWindow(Options options);  // throws gb::Error when no window can be made
  SdlWindow() : SdlWindow(Options{}) {}
  ~SdlWindow() override;

  void attach(Scene* scene);  // the scene whose frames are drawn (nullptr: none)
  void pollInput();           // the frame loop's input hook
  void frame();               // the frame loop's draw hook: draw and present
  bool quitRequested() const;

  // Waiting for input between frames while nothing moves. Work posted to the main loop from any
  // thread wakes the wait too.
  bool hadInput() const;               // the last poll found events
  void waitForInput(double seconds);   // until an event comes, at most `seconds`

  void setClipboard(const std::string& text);  // the desktop's clipboard; a failure is logged

  Vec2 size() const override;
  RgbaImage readPixels(const RectF& source) override;
  ScreenPixels readAppPixels(const RectF& source) override;

 protected:
  void prepareAppLayers(const RectF& area) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);
// Whether the device files (normally "/dev") offer GL a way to a graphics chip: a DRM node in
// dri/ (Mesa's drivers) or nvidiactl (NVIDIA's). Without one GL can only draw on the CPU.
bool hasGraphicsDevice(const std::filesystem::path& devices);

}  // namespace gb
