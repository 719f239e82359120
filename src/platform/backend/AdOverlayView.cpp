#include "platform/backend/AdOverlayView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/backend/OverlayDrawing.h"
#include "platform/device/Language.h"

namespace gb {
namespace {

// The 9 : 16 column the interface is laid out in, centred on the screen. The ads place their
// rectangles in it, so that a landscape window keeps the close button by the app's content.
RectF column(Vec2 s) {
  float w = std::min(s.x, s.y * 9 / 16);
  return {(s.x - w) * 0.5f, 0, w, s.y};
}

RectF toPixels(const ScreenRect& r, const RectF& c) {
  return {c.x + r.x * c.width, c.y + r.y * c.height, r.width * c.width, r.height * c.height};
}

// The countdown shows whole seconds, rounded up.
int shownSeconds(double secondsLeft) { return int(std::ceil(secondsLeft)); }

// Until the countdown's number changes: it goes down at every whole second, and at 0 the line
// says the reward is earned.
double untilNextSecond(const AdOverlay& o) {
  if (o.secondsLeft <= 0) return std::numeric_limits<double>::infinity();
  return o.secondsLeft - (shownSeconds(o.secondsLeft) - 1);
}

}  // namespace

bool AdOverlayView::overlayVisible() const {
  return AdNetwork::current() || VideoAdNetwork::current();
}

void AdOverlayView::drawOverlay(DrawList& list, Vec2 s) {
  screen_ = s;
  // Filled in place, as are the texts: drawn every frame, the overlays allocate nothing.
  if (AdNetwork* n = AdNetwork::current()) n->overlays(primary_);
  else primary_.clear();
  VideoAdNetwork* v = VideoAdNetwork::current();
  bool video = v && v->overlay(video_);
  for (const AdOverlay& o : primary_) drawOne(list, o, s);
  if (video) drawOne(list, video_, s);
}

void AdOverlayView::drawOne(DrawList& list, const AdOverlay& o, Vec2 s) {
  // The app's palette: deep violet, a warm orange line, warm yellow text.
  const Rgba8 violet{43, 15, 84, 255}, night{27, 10, 51, 255}, orange{255, 159, 28, 255};
  const Rgba8 yellow{255, 209, 102, 255}, white{255, 255, 255, 255};
  const bool ru = Language::isRussian();
  const RectF col = column(s);
  RectF area = toPixels(o.area, col);
  if (o.kind == AdOverlayKind::Banner) {
    list.addRect(area, violet);
    list.addRect({area.x, area.top() - 4, area.width, 4}, orange);
    title_.assign(ru ? "Тестовая реклама" : "Test ad");
    drawCenteredText(list, title_, area, std::max(10, int(area.height * 0.35f)), true, yellow);
    return;
  }
  list.addRect({0, 0, s.x, s.y}, night);  // a full-screen ad covers the whole window
  float unit = std::min(s.x, s.y);
  title_.assign(o.kind == AdOverlayKind::Interstitial ? (ru ? "Тестовая реклама" : "Test ad")
                                                      : (ru ? "Тестовое видео" : "Test video"));
  RectF titleBox{area.x, area.y + area.height * 0.55f, area.width, area.height * 0.1f};
  drawCenteredText(list, title_, titleBox, int(unit * 0.07f), true, yellow);
  line_.clear();
  if (o.secondsLeft > 0) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", shownSeconds(o.secondsLeft));
    line_.append(ru ? "Награда через " : "Reward in ").append(n).append(ru ? " с" : " s");
  } else if (o.kind != AdOverlayKind::Interstitial) {
    line_.assign(ru ? "Награда получена" : "Reward earned");
  }
  RectF lineBox{area.x, area.y + area.height * 0.42f, area.width, area.height * 0.08f};
  drawCenteredText(list, line_, lineBox, int(unit * 0.045f), false, white);
  if (o.closeButton) {
    RectF c = toPixels(o.closeRect, col);
    list.addRect(c, orange);
    drawCenteredText(list, "X", c, int(c.height * 0.6f), true, night);
  }
}

double AdOverlayView::secondsUntilChange() {
  double soonest = std::numeric_limits<double>::infinity();
  if (AdNetwork* n = AdNetwork::current()) {
    n->overlays(asked_);
    for (const AdOverlay& o : asked_) soonest = std::min(soonest, untilNextSecond(o));
  }
  if (VideoAdNetwork* v = VideoAdNetwork::current(); v && v->overlay(video_)) soonest = std::min(soonest, untilNextSecond(video_));
  return soonest;
}

bool AdOverlayView::overlayCoversScreen() const {
  AdNetwork* n = AdNetwork::current();
  VideoAdNetwork* v = VideoAdNetwork::current();
  return (n && n->takesPointer()) || (v && v->takesPointer());
}

bool AdOverlayView::overlayWouldTake(Vec2) const {
  return overlayCoversScreen();  // a full-screen ad takes every press; the banner strip takes none of the app's
}

bool AdOverlayView::overlayBackKey() {
  AdNetwork* n = AdNetwork::current();
  VideoAdNetwork* v = VideoAdNetwork::current();
  return (v && v->closeNow()) || (n && n->closeNow());  // the second network's draws on top
}

bool AdOverlayView::overlayPointer(PointerPhase phase, Vec2 p) {
  const RectF col = column(screen_);
  float fx = col.width > 0 ? (p.x - col.x) / col.width : 0, fy = col.height > 0 ? p.y / col.height : 0;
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
