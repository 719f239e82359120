#pragma once
#include "platform/scene/Node.h"

namespace gb {

// Depth-first scene order: true when a comes before b (an ancestor comes before its subtree).
bool precedesInScene(const Node& a, const Node& b);

// Stable insertion sort without allocation, for the short lists the interface sorts every frame.
template <class T, class Less>
void insertionSort(T* items, size_t n, Less less) {
  for (size_t i = 1; i < n; ++i) {
    T v = items[i];
    size_t j = i;
    for (; j > 0 && less(v, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = v;
  }
}

}  // namespace gb
