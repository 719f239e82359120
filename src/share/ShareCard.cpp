/*
 * Merges the visible parts' bounds in screen pixels, then turns the result into the parent's units
 * and rewrites the node's rectangle. Every early return comes before the first write, so a card
 * that cannot be fitted keeps its old placement.
 */
#include "share/ShareCard.h"

#include <algorithm>

#include "platform/ui/Panel.h"
#include "platform/ui/UiRect.h"

namespace gb {

GB_REGISTER_COMPONENT(ShareCard, Component) {
  t.field("partL", &ShareCard::partL).field("margin", &ShareCard::margin);
}

void ShareCard::fit() {
  Node* parent = node().parent();
  if (!parent) return;
  bool any = false;
  float left = 0, bottom = 0, right = 0, top = 0;
  for (const Ref<Node>& part : partL) {
    if (!part || !part->activeInHierarchy() || Panel::alphaAt(*part) <= 0) continue;
    RectF r = UiRect::screenRect(*part);
    left = any ? std::min(left, r.x) : r.x;
    bottom = any ? std::min(bottom, r.y) : r.y;
    right = any ? std::max(right, r.right()) : r.right();
    top = any ? std::max(top, r.top()) : r.top();
    any = true;
  }
  RectF area = UiRect::screenRect(*parent);
  Vec2 units = parent->rectSize();
  if (!any || units.x <= 0 || area.width <= 0) return;
  // With a parent 1080 pixels wide and 540 units across this is 2, so a margin of 30 units becomes
  // 60 pixels.
  float perUnit = area.width / units.x;  // pixels
  float m = margin * perUnit;
  left = std::max(left - m, area.x);
  bottom = std::max(bottom - m, area.y);
  right = std::min(right + m, area.right());
  top = std::min(top + m, area.top());
  // Parts lying wholly outside the parent can leave the clamped edges crossed.
  if (right <= left || top <= bottom) return;

  RectTransform& r = node().rect();
  // With both anchors on the parent's lower-left corner, sizeDelta is the full size.
  r.anchorMin = r.anchorMax = {0, 0};
  r.pivot = {0.5f, 0.5f};
  r.anchoredPosition = {((left + right) * 0.5f - area.x) / perUnit, ((bottom + top) * 0.5f - area.y) / perUnit};
  r.sizeDelta = {(right - left) / perUnit, (top - bottom) / perUnit};
  node().setLocalScale({1, 1, 1});
}

}  // namespace gb
