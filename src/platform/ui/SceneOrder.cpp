#include "platform/ui/SceneOrder.h"

namespace gb {
namespace {
int depthOf(const Node* n) {
  int d = 0;
  for (; n->parent(); n = n->parent()) ++d;
  return d;
}
}  // namespace

bool precedesInScene(const Node& a, const Node& b) {
  if (&a == &b) return false;
  const Node *x = &a, *y = &b;
  int dx = depthOf(x), dy = depthOf(y);
  while (dx > dy) {
    x = x->parent();
    --dx;
  }
  while (dy > dx) {
    y = y->parent();
    --dy;
  }
  if (x == y) return &a == x;  // one is an ancestor of the other
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  // Siblings under one parent, or two top nodes: both answer with their index among siblings.
  return x->siblingIndex() < y->siblingIndex();
}

}  // namespace gb
