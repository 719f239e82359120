#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/Random.h"
#include "platform/math/Vec.h"
#include "platform/scene/Reflect.h"

namespace gb {

// General helpers for texts, hierarchies, lists and numbers. Declared as a component so the scene
// may carry it, but every operation is static and needs no instance. Random draws come from
// gb::Random.
class VLab : public Component {
  GB_COMPONENT(VLab)
 public:
  // Splits sourceText at each character (a UTF-8 code point) equal to separator. Leading blanks
  // of an item are dropped; a trailing separator adds no empty item; a last item of blanks only
  // is not added; a separator that is not one character never matches. An empty sourceText logs
  // an error and gives an empty list.
  static std::vector<std::string> parseString(const std::string& sourceText, const std::string& separator);

  // The first node named `name` (exact) in depth-first order: trans itself, then each child
  // followed by its descendants. Inactive nodes count. nullptr when none matches.
  static Node* findChildObj(Node& trans, const std::string& name);

  // Destroys every direct child of trans but exceptObj, at the end of the frame. A template
  // node's children cannot be destroyed (gb::Error).
  static void destroyAllChild(Node& trans, const Node* exceptObj = nullptr);

  // Swaps each index i, in increasing order, with an index drawn from the whole list. Not an
  // unbiased shuffle; kept for its exact draw sequence.
  template <class T>
  static void mixList(std::vector<T>& list) {
    int count = int(list.size());
    for (int i = 0; i < count; ++i) std::iter_swap(list.begin() + i, list.begin() + Random::rangeInt(0, count));
  }

  // kol 0: whole seconds ("60"); 1: "mm:ss"; 2: "mm:ss:hh" (hundredths); other: the float's
  // default text form. Each part has two digits at least and more when needed ("100:00").
  static std::string timeString(float time, int kol);  // time in seconds

  // Copies a template (or any node) as a child of parent (a top node when nullptr), with local
  // scale `scale`, no rotation, and `pos` as its local or world position.
  static Node* spawnObj(const Node& obj, Node* parent, Vec3 pos, Vec3 scale, bool isLocal);
  // The same at local position (0, 0, 0) and scale (1, 1, 1).
  static Node* spawnObj(const Node& obj, Node* parent);

  // A uniformly drawn element; T's empty value for an empty list.
  template <class T>
  static T randomElement(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[size_t(Random::rangeInt(0, int(list.size())))];
  }

  // The leading number of source once every character but ASCII digits and dots is removed:
  // digits, at most one dot, digits ("ab1.2.3" gives "1.2"). Empty when nothing is left.
  static std::string StringFloat(const std::string& source);

  static Color Alpha(Color col, float alpha);  // col with its alpha replaced

  // Direction from b to a, degrees counter-clockwise from +x (-180..180), plus dopAngle.
  static float AngleForTwoPoint(Vec2 a, Vec2 b, float dopAngle);

  static bool Rbool(float v);  // true when a draw from [0, 1] is at most v

  // The list position of the first node whose sibling index is the smallest in the list. An
  // empty list or a null entry is a gb::Error.
  static int FirstSubling(const std::vector<Node*>& list);
};

}  // namespace gb
