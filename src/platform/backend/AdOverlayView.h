#pragma once
#include <string>
#include <vector>

#include "platform/adnet/AdOverlay.h"
#include "platform/ui/ScreenOverlay.h"

namespace gb {

// Paints what the ad networks have on screen (the banner strip, a full-screen test ad or video
// with its countdown and close button) over the app, and hands them the pointer while a
// full-screen ad shows, as a real ad takes every touch.
class AdOverlayView : public ScreenOverlay {
 public:
  bool overlayVisible() const override;
  void drawOverlay(DrawList& list, Vec2 screenSize) override;
  bool overlayPointer(PointerPhase phase, Vec2 screenPoint) override;
  bool overlayWouldTake(Vec2 screenPoint) const override;
  bool overlayBackKey() override;  // a full-screen ad closes as by its close button; the banner takes none
  bool overlayCoversScreen() const override;  // a full-screen ad shows

  // Real seconds until what the overlays show changes by itself (a countdown's next whole
  // second); infinity when nothing would. Whatever else changes them comes with input or a post
  // to the main loop.
  double secondsUntilChange();

 private:
  void drawOne(DrawList& list, const AdOverlay& o, Vec2 screenSize);

  Vec2 screen_{1080, 1920};
  bool pressTaken_ = false;
  // This frame's overlays and texts, kept so that the next frame refills them in place.
  std::vector<AdOverlay> primary_;
  AdOverlay video_;
  std::vector<AdOverlay> asked_;  // secondsUntilChange's, refilled in place (and video_ too)
  std::string title_, line_;
};

}  // namespace gb
