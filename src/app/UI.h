#pragma once
#include "app/ScreenFlow.h"

namespace gb {

// The reduced twin of Game: the same panels, buttons and back key, with the mode buttons wired
// at its first frame, a quicker fade-out, and neither the share buttons nor the screen-awake
// request.
class UI : public ScreenFlow {
  GB_COMPONENT(UI)
 public:
  static constexpr float HIDE_FADE_SECONDS = 0.15f;

 protected:
  float hideFadeSeconds() const override { return HIDE_FADE_SECONDS; }
  void onStart() override;
};

}  // namespace gb
