/*
 * Stateless helpers: splitting and cleaning text, searching, clearing and spawning nodes,
 * formatting times, and small colour, angle and chance calculations. The operations share no
 * state, so they can be called in any order. Those that create or destroy nodes first resolve a
 * scene and throw when there is none, before anything has changed.
 */
#include "support/VLab.h"

#include <cmath>
#include <string_view>

#include "platform/device/Log.h"
#include "platform/scene/Scene.h"
#include "support/NumberFormat.h"

namespace gb {

GB_REGISTER_COMPONENT(VLab, Component) {}

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the UTF-8 character at text[i]; a broken sequence counts as one byte per character.
size_t charLength(const std::string& text, size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte gives the length: 0xD0 means 2 bytes, 0xE2 means 3, 0xF0 means 4. A stray
  // continuation byte (0x80 to 0xBF) and anything from 0xF8 up count as 1, so the result is at
  // least 1 and a caller's loop advances.
  size_t len = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (i + len > text.size()) return 1;
  for (size_t k = 1; k < len; ++k)
    if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return 1;
  return len;
}

Node* findDepthFirst(Node& n, const std::string& name) {
  if (n.name() == name) return &n;
  for (auto& child : n.children())
    if (Node* found = findDepthFirst(*child, name)) return found;
  return nullptr;
}

}  // namespace

std::vector<std::string> VLab::parseString(const std::string& sourceText, const std::string& separator) {
  std::vector<std::string> items;
  if (sourceText.empty()) {
    Log::error("Источник, пустая строка");
    return items;
  }
  std::string current;
  // With separator ",", "a, b" gives "a" and "b": the blank after the comma meets an empty current
  // and is dropped. Two separators in a row give an empty item between them, so "a,,b" has three.
  for (size_t i = 0; i < sourceText.size();) {
    size_t len = charLength(sourceText, i);
    std::string_view c(sourceText.data() + i, len);
    i += len;
    if (c == separator) {
      items.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next item is
      // collected.
      current.clear();
    } else if (!current.empty() || c != " ") {
      current += c;
      if (i == sourceText.size()) items.push_back(current);
    }
  }
  return items;
}

Node* VLab::findChildObj(Node& trans, const std::string& name) { return findDepthFirst(trans, name); }

void VLab::destroyAllChild(Node& trans, const Node* exceptObj) {
  Scene* scene = trans.scene();
  if (!scene) throw Error("destroyAllChild: \"" + trans.path() + "\" is a template node; its children stay");
  // Collected first, so that no destroy call runs while the child list is being iterated.
  std::vector<Node*> doomed;
  for (auto& child : trans.children())
    if (child.get() != exceptObj) doomed.push_back(child.get());
  for (Node* n : doomed) scene->destroy(n);
}

std::string VLab::timeString(float time, int kol) {
  // Float arithmetic throughout, so that 0.996 s reads as 100 hundredths.
  auto minutes = [&] { return formatWhole(std::floor(time / 60.0f), 2); };
  // Cut to whole seconds before the remainder is taken: 125.7 becomes 125, then 5, and with 2
  // whole minutes kol 1 gives "02:05".
  auto seconds = [&] { return formatWhole(std::fmod(std::trunc(time), 60.0f), 2); };
  switch (kol) {
    case 0: return formatWhole(time, 1);
    case 1: return minutes() + ":" + seconds();
    case 2: return minutes() + ":" + seconds() + ":" + formatWhole(std::fmod(time, 1.0f) * 100.0f, 2);
    default: return formatFloat(time);
  }
}

Node* VLab::spawnObj(const Node& obj, Node* parent, Vec3 pos, Vec3 scale, bool isLocal) {
  // A given parent decides the scene, even if another one is current; only a top node goes to the
  // current scene.
  Scene* scene = parent ? parent->scene() : Scene::current();
  if (!scene) {
    if (parent) throw Error("spawnObj: the parent \"" + parent->path() + "\" is a template node");
    throw Error("spawnObj: no scene is loaded");
  }
  Node* copy = scene->instantiate(obj, parent);
  // Scale and rotation replace whatever the copied node had. The copy already hangs under its
  // parent here, so a local position is relative to that parent.
  copy->setLocalScale(scale);
  copy->setLocalEuler({0, 0, 0});
  if (isLocal) copy->setLocalPosition(pos);
  else copy->setWorldPosition(pos);
  return copy;
}

Node* VLab::spawnObj(const Node& obj, Node* parent) { return spawnObj(obj, parent, {0, 0, 0}, {1, 1, 1}, true); }

std::string VLab::StringFloat(const std::string& source) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string cleaned;
  for (char c : source)
    if (isDigit(c) || c == '.') cleaned += c;
  // The longest prefix of digits, at most one dot, digits: what "[0-9]*\.?[0-9]*" matches first.
  size_t end = 0;
  while (end < cleaned.size() && isDigit(cleaned[end])) ++end;
  // "1.2.3" stops before the second dot and gives "1.2", while ".5" keeps its leading dot. A minus
  // sign was filtered out above, so "-3" gives "3".
  if (end < cleaned.size()) {
    ++end;  // a dot: nothing else is left in the cleaned text
    while (end < cleaned.size() && isDigit(cleaned[end])) ++end;
  }
  return cleaned.substr(0, end);
}

Color VLab::Alpha(Color col, float alpha) { return {col.r, col.g, col.b, alpha}; }

float VLab::AngleForTwoPoint(Vec2 a, Vec2 b, float dopAngle) {
  // The factor converts radians to degrees. With a = (1, 1), b = (0, 0) and dopAngle 10 the result
  // is 55. The sum is not wrapped, so 170 plus 30 stays 200.
  float radians = float(std::atan2(double(a.y - b.y), double(a.x - b.x)));
  return radians * 57.29578f + dopAngle;
}

bool VLab::Rbool(float v) { return Random::value01() <= v; }

int VLab::FirstSubling(const std::vector<Node*>& list) {
  if (list.empty()) throw Error("FirstSubling: the list is empty, so it has no smallest sibling index");
  int best = 0, smallest = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) throw Error("FirstSubling: entry " + std::to_string(i) + " is no node");
    int index = list[i]->siblingIndex();
    // The first entry seeds the minimum, and the strict comparison keeps the earlier of equal
    // indices: 3, 1, 1 gives position 1.
    if (i == 0 || index < smallest) {
      smallest = index;
      best = int(i);
    }
  }
  return best;
}

}  // namespace gb
