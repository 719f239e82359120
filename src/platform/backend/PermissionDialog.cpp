/*
 * Asks a yes-or-no question over the app: show() stores the texts and the callback, drawOverlay()
 * paints them and records the screen size, and overlayPointer() tests releases against the layout
 * for that size. The dialog hides first, and the answer is delivered later through the main loop
 * queue.
 */
#include "platform/backend/PermissionDialog.h"

#include "platform/backend/OverlayDrawing.h"

#include <algorithm>

#include "platform/rx/MainLoopQueue.h"
#include "platform/ui/DrawList.h"

namespace gb {

void PermissionDialog::show(const std::string& question, const std::string& allowText, const std::string& denyText,
                            std::function<void(bool)> answer) {
  question_ = question;
  allow_ = allowText;
  deny_ = denyText;
  answer_ = std::move(answer);
  visible_ = true;
}

// The smaller limit wins: 1080 × 1920 gives w = 928.8 from the width, 1920 × 1080 gives 540 from
// the height. y grows upward, so the buttons sit at the card's bottom.
PermissionDialog::Layout PermissionDialog::layoutFor(Vec2 s) {
  float w = std::min(s.x * 0.86f, s.y * 0.5f), h = w * 0.5f;
  RectF card{(s.x - w) / 2, (s.y - h) / 2, w, h};
  float bh = h * 0.24f, pad = w * 0.05f, bw = (w - 3 * pad) / 2;
  return {card, {card.x + pad * 2 + bw, card.y + pad, bw, bh}, {card.x + pad, card.y + pad, bw, bh}, h * 0.1f};
}

void PermissionDialog::drawOverlay(DrawList& list, Vec2 screen) {
  if (!visible_) return;
  screen_ = screen;
  Layout l = layoutFor(screen);
  list.addRect({0, 0, screen.x, screen.y}, {0, 0, 0, 150});
  list.addRect(l.card, {46, 22, 84, 255});
  list.addRect(l.deny, {88, 60, 130, 255});
  list.addRect(l.allow, {255, 176, 32, 255});
  int size = std::max(8, int(l.textSize));
  RectF questionBox{l.card.x, l.deny.top(), l.card.width, l.card.top() - l.deny.top()};
  drawCenteredText(list, question_, questionBox, size, true, {255, 255, 255, 255});
  drawCenteredText(list, deny_, l.deny, size, false, {255, 255, 255, 255});
  drawCenteredText(list, allow_, l.allow, size, true, {46, 22, 84, 255});
}

bool PermissionDialog::overlayPointer(PointerPhase phase, Vec2 p) {
  if (!visible_) return false;
  if (phase != PointerPhase::Up) return true;  // the whole screen is the dialog's while it is up
  Layout l = layoutFor(screen_);
  bool allow = l.allow.contains(p), deny = l.deny.contains(p);
  if (!allow && !deny) return true;
  visible_ = false;
  // Moved out first, so a show() before the posted call runs cannot replace the callback it holds.
  auto answer = std::move(answer_);
  MainLoopQueue::post([answer, allow] {
    if (answer) answer(allow);
  });
  return true;
}

}  // namespace gb
