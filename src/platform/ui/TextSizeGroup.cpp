/*
 * Gathers active, non-empty labels into reused slots, finds the smallest own size and writes it to
 * each as sizeLimit. Slots are matched by position, so a size is computed again only when the
 * label, text or rectangle in that slot differs.
 */
#include "platform/ui/TextSizeGroup.h"

#include <algorithm>

#include "platform/ui/TextEngine.h"

namespace gb {

GB_REGISTER_COMPONENT(TextSizeGroup, Component) {
  t.field("labels", &TextSizeGroup::labels);
  t.field("childLabels", &TextSizeGroup::childLabels);
}

void TextSizeGroup::add(Text* t) {
  if (!t || !t->node().activeInHierarchy() || t->text.empty()) return;
  if (count_ == members_.size()) members_.emplace_back();
  Member& m = members_[count_++];
  Vec2 box = t->node().rectSize();
  if (m.text != t || m.seen != t->text || m.box != box) {
    m.text = t;
    m.seen = t->text;
    m.box = box;
    m.ownSize = t->ownSize();
  }
}

void TextSizeGroup::match() {
  if (!TextEngine::current()) return;  // sizes need the fonts of a drawing backend
  // Only the count is reset: slots past it may hold stale pointers and must not be read.
  count_ = 0;
  for (auto& l : labels) add(l.get());
  if (!childLabels.empty())
    for (size_t i = 0; i < node().childCount(); ++i)
      if (Node* c = node().child(i); c->activeSelf() && c->name() == childLabels) add(c->getComponentInChildren<Text>());
  // Own sizes 18, 14 and 20 give all three labels a limit of 14.
  int common = 0;
  for (size_t i = 0; i < count_; ++i) common = i == 0 ? members_[i].ownSize : std::min(common, members_[i].ownSize);
  for (size_t i = 0; i < count_; ++i)
    if (Text* t = members_[i].text; t->sizeLimit != common) {
      t->sizeLimit = common;
      Node::noteChange();
    }
}

}  // namespace gb
