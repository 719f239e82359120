#pragma once
#include <filesystem>
#include <memory>

#include "platform/scene/Scene.h"
#include "platform/ui/Display.h"

namespace gb {

// Drawing without a window: SDL's software renderer into an ARGB8888 surface. A frame is drawn
// only when its pixels are read (a screenshot or a capture), unless drawEveryFrame is asked for;
// the layout still runs every frame. Installs itself as the Display and the text engine while it
// exists; one at a time.
class HeadlessDisplay : public Display {
 public:
  struct Options {
    int width = 1080, height = 1920;
    bool drawEveryFrame = false;
    bool smoothScaling = true;  // linear filtering of scaled pictures; nearest is faster
  };
  explicit HeadlessDisplay(Options options);
  HeadlessDisplay() : HeadlessDisplay(Options{}) {}
  ~HeadlessDisplay() override;

  void attach(Scene* scene);  // the scene whose frames are drawn (nullptr: none)
  void frame();               // the frame loop's draw hook
  void drawNow();             // draws the current state of the scene

  Vec2 size() const override;
  RgbaImage readPixels(const RectF& source) override;
  ScreenPixels readAppPixels(const RectF& source) override;
  void screenshot(const std::filesystem::path& file);  // the whole screen as PNG; throws gb::Error

  uint64_t framesDrawn() const;

 protected:
  void prepareAppLayers(const RectF& area) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gb
