#pragma once
#include <functional>
#include <string>

#include "platform/device/PermissionPrompt.h"
#include "platform/ui/ScreenOverlay.h"

namespace gb {

// The window's own permission question, as a phone shows it: a dimmed screen with a card that
// holds the question and two buttons. It sits above every canvas and takes the pointer while up.
class PermissionDialog : public PermissionPrompt, public ScreenOverlay {
 public:
  void show(const std::string& question, const std::string& allowText, const std::string& denyText,
            std::function<void(bool allowed)> answer) override;

  bool overlayVisible() const override { return visible_; }
  void drawOverlay(DrawList& list, Vec2 screenSize) override;
  bool overlayPointer(PointerPhase phase, Vec2 screenPoint) override;

 private:
  struct Layout {
    RectF card, allow, deny;
    float textSize;
  };
  static Layout layoutFor(Vec2 screen);

  bool visible_ = false;
  Vec2 screen_{1080, 1920};
  std::string question_, allow_, deny_;
  std::function<void(bool)> answer_;
};

}  // namespace gb
