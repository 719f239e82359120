#include "platform/backend/AdOverlayView.h"

#include <algorithm>
#include <cmath>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/backend/OverlayDrawing.h"

namespace gb {
namespace {

std::vector<AdOverlay> currentOverlays() {
  std::vector<AdOverlay> out;
  if (AdNetwork* n = AdNetwork::current()) out = n->overlays();
  if (VideoAdNetwork* v = VideoAdNetwork::current())
    if (auto o = v->overlay()) out.push_back(*o);
  return out;
}

RectF toPixels(const ScreenRect& r, Vec2 s) { return {r.x * s.x, r.y * s.y, r.width * s.x, r.height * s.y}; }

}  // namespace

bool AdOverlayView::overlayVisible() const {
  return AdNetwork::current() || VideoAdNetwork::current();
}

void AdOverlayView::drawOverlay(DrawList& list, Vec2 s) {
  screen_ = s;
  const Rgba8 white{255, 255, 255, 255};
  for (const AdOverlay& o : currentOverlays()) {
    RectF area = toPixels(o.area, s);
    if (o.kind == AdOverlayKind::Banner) {
      list.addRect(area, {250, 250, 250, 255});
      list.addRect({area.x, area.top() - 3, area.width, 3}, {200, 200, 200, 255});
      drawCenteredText(list, o.title, area, std::max(10, int(area.height * 0.35f)), true, {60, 60, 60, 255});
      continue;
    }
    list.addRect(area, {12, 12, 20, 255});
    float unit = std::min(s.x, s.y);
    RectF titleBox{area.x, area.y + area.height * 0.55f, area.width, area.height * 0.1f};
    drawCenteredText(list, o.title, titleBox, int(unit * 0.07f), true, white);
    std::string line = o.secondsLeft > 0 ? "Reward in " + std::to_string(int(std::ceil(o.secondsLeft))) + " s"
                                         : (o.kind == AdOverlayKind::Interstitial ? "Test ad" : "Reward earned");
    RectF lineBox{area.x, area.y + area.height * 0.42f, area.width, area.height * 0.08f};
    drawCenteredText(list, line, lineBox, int(unit * 0.045f), false, {200, 200, 220, 255});
    if (o.closeButton) {
      RectF c = toPixels(o.closeRect, s);
      list.addRect(c, {60, 60, 80, 255});
      drawCenteredText(list, "X", c, int(c.height * 0.6f), true, white);
    }
  }
}

bool AdOverlayView::overlayWouldTake(Vec2) const {
  // A full-screen ad takes every press; the banner strip takes none of the app's.
  AdNetwork* n = AdNetwork::current();
  VideoAdNetwork* v = VideoAdNetwork::current();
  return (n && n->takesPointer()) || (v && v->takesPointer());
}

bool AdOverlayView::overlayPointer(PointerPhase phase, Vec2 p) {
  float fx = screen_.x > 0 ? p.x / screen_.x : 0, fy = screen_.y > 0 ? p.y / screen_.y : 0;
  if (phase == PointerPhase::Down) {
    pressTaken_ = false;
    if (AdNetwork* n = AdNetwork::current(); n && n->takesPointer()) pressTaken_ = n->pointerDown(fx, fy);
    if (VideoAdNetwork* v = VideoAdNetwork::current(); !pressTaken_ && v && v->takesPointer())
      pressTaken_ = v->pointerDown(fx, fy);
    return pressTaken_;
  }
  return pressTaken_;
}

}  // namespace gb
