#pragma once
#include <string>

namespace gb {

// A rectangle in fractions of the screen, origin at the bottom left.
struct ScreenRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class AdOverlayKind { Banner, Interstitial, RewardedVideo, SecondVideo };

// What an ad SDK has on screen, for the drawing layer to paint over the app.
struct AdOverlay {
  AdOverlayKind kind = AdOverlayKind::Banner;
  std::string title;         // "Test ad", "Test interstitial", ...
  double secondsLeft = 0;    // of the video's countdown; 0 without one or once it ran out
  bool closeButton = false;  // full-screen ads have one
  ScreenRect area;           // what it covers
  ScreenRect closeRect;      // the close button; empty without one
};

// Where things sit on screen.
inline constexpr ScreenRect kFullScreen{0, 0, 1, 1};
inline constexpr ScreenRect kCloseButton{0.85f, 0.9f, 0.12f, 0.07f};  // top right
inline constexpr float kBannerHeight = 0.08f;  // a smart banner on a phone held upright

}  // namespace gb
