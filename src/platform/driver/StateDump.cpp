/*
 * Turns the live scene, its sound sources and the key-value store into Value trees, and answers
 * single node properties as text. dumpNodes goes down from the root's children through dumpNode,
 * which appends one flat object per node, so nesting shows in the path entry and not in the
 * structure. The dump and the dotted names of nodeProperty read component fields through the same
 * reflection save call, so both report the saved form. Nothing is kept between calls.
 */
#include "platform/driver/StateDump.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/math/NumberText.h"
#include "platform/scene/Reflect.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace gb {
namespace {

Value colorValue(Color c) { return Value(Value::Array{Value(c.r), Value(c.g), Value(c.b), Value(c.a)}); }

Value componentFields(const Component& c) {
  Value::Object fields;
  for (auto* f : c.type().allFields()) fields.emplace(f->name, f->save(static_cast<const void*>(&c)));
  return Value(std::move(fields));
}

void dumpNode(Node& n, Value::Array& out) {
  Value::Object o;
  o.emplace("path", Value(n.path()));
  o.emplace("name", Value(n.name()));
  o.emplace("active", Value(n.activeSelf()));
  o.emplace("visible", Value(n.activeInHierarchy()));
  o.emplace("alpha", Value(Panel::alphaAt(n)));
  RectF r = UiRect::screenRect(n);
  o.emplace("rect", Value(Value::Array{Value(r.x), Value(r.y), Value(r.width), Value(r.height)}));
  Value::Array comps;
  for (auto& c : n.components()) {
    // A component flagged as removed can still be in the node's list, so it is left out here, as
    // it is in nodeProperty's field lookup.
    if (c->removed()) continue;
    Value::Object co;
    co.emplace("type", Value(c->type().name));
    co.emplace("fields", componentFields(*c));
    comps.push_back(Value(std::move(co)));
  }
  o.emplace("components", Value(std::move(comps)));
  // From here on a key exists only when the node carries the matching component, so a reader must
  // take a missing key as "does not apply". An image without a sprite still gets the key, with a
  // null value.
  if (auto* t = n.getComponent<Text>()) o.emplace("text", Value(t->text));
  if (auto* g = n.getComponent<Graphic>()) o.emplace("color", colorValue(g->color));
  if (auto* i = n.getComponent<Image>()) {
    o.emplace("sprite", i->sprite ? Value(i->sprite->name()) : Value());
    o.emplace("fill", Value(i->fillAmount));
  }
  if (auto* s = n.getComponent<Selectable>()) o.emplace("interactable", Value(s->isInteractable()));
  if (auto* t = n.getComponent<Toggle>()) o.emplace("isOn", Value(t->isOn));
  if (auto* s = n.getComponent<Slider>()) o.emplace("value", Value(s->value));
  // The parent is appended before the recursion starts, which gives the depth-first order with
  // parents ahead of their children.
  out.push_back(Value(std::move(o)));
  for (auto& ch : n.children()) dumpNode(*ch, out);
}

// Strings come out bare, without JSON quotes, so they compare directly with a script's expected
// text. Arrays and objects fall through to JSON.
std::string valueText(const Value& v) {
  if (v.isNull()) return "null";
  if (v.isBool()) return v.asBool() ? "true" : "false";
  if (v.isNumber()) return formatNumber(v.asNumber());
  if (v.isString()) return v.asString();
  return toJson(v);
}

}  // namespace

std::string formatNumber(double v) {
  // Whole numbers print without a fraction, so 12.0 gives "12". The finite test and the 1e15 limit
  // keep the cast within int64_t, where an out-of-range cast would be undefined.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
  // Narrowing to float first keeps the digits short: 0.1f widened to double is about
  // 0.100000001490116, but as a float it needs only "0.1".
  return shortestText(float(v));
}

Value dumpNodes(Scene& scene) {
  Value::Array out;
  // Starts at the root's children, so the root itself has no entry.
  for (auto& top : scene.root().children()) dumpNode(*top, out);
  return Value(std::move(out));
}

Value dumpSounds(Scene& scene) {
  Value::Array out;
  for (AudioSource* s : scene.findAll<AudioSource>()) {
    Value::Object o;
    o.emplace("node", Value(s->node().path()));
    o.emplace("clip", s->clip() ? Value(s->clip()->name()) : Value());
    o.emplace("playing", Value(s->isPlaying()));
    o.emplace("volume", Value(s->volume()));
    o.emplace("pitch", Value(s->pitch()));
    o.emplace("mute", Value(s->mute()));
    o.emplace("loop", Value(s->loop()));
    out.push_back(Value(std::move(o)));
  }
  return Value(std::move(out));
}

Value dumpStore() {
  Value::Object o;
  // The last branch takes what is neither int nor float as a string; std::get would throw if the
  // variant held another type.
  for (auto& e : KeyValueStore::current().keys()) {
    if (auto* i = std::get_if<int>(&e.value)) o.emplace(e.key, Value(*i));
    else if (auto* f = std::get_if<float>(&e.value)) o.emplace(e.key, Value(*f));
    else o.emplace(e.key, Value(std::get<std::string>(e.value)));
  }
  return Value(std::move(o));
}

// Tries the fixed names first and a dotted Type.field last. An empty result means that the node
// lacks the property, which differs from a property whose text is empty.
std::optional<std::string> nodeProperty(Node& n, const std::string& name) {
  auto b = [](bool v) { return std::optional<std::string>(v ? "true" : "false"); };
  if (name == "active") return b(n.activeSelf());
  if (name == "visible") return b(n.activeInHierarchy());
  if (name == "alpha") return formatNumber(Panel::alphaAt(n));
  if (name == "shown") {
    // A panel answers for itself. Any other node must be active in the hierarchy and have an alpha
    // of exactly 1, so one at 0.99 in the middle of a fade is not shown yet.
    if (auto* p = n.getComponent<Panel>()) return b(p->shown());
    return b(n.activeInHierarchy() && Panel::alphaAt(n) == 1.0f);
  }
  if (name == "text") {
    // Falls back to a text component below the node, so a button can be asked for its label
    // without naming the label's node.
    Text* t = n.getComponent<Text>();
    if (!t) t = n.getComponentInChildren<Text>(true);
    if (!t) return std::nullopt;
    return t->text;
  }
  if (name == "sprite") {
    auto* i = n.getComponent<Image>();
    if (!i) return std::nullopt;
    // The word "none" stands for an image with no sprite, while a node with no image at all gives
    // no result.
    return i->sprite ? i->sprite->name() : "none";
  }
  if (name == "fill") {
    auto* i = n.getComponent<Image>();
    if (!i) return std::nullopt;
    return formatNumber(i->fillAmount);
  }
  if (name == "interactable") {
    auto* s = n.getComponent<Selectable>();
    if (!s) return std::nullopt;
    return b(s->isInteractable());
  }
  if (name == "ison") {
    auto* t = n.getComponent<Toggle>();
    if (!t) return std::nullopt;
    return b(t->isOn);
  }
  if (name == "value") {
    auto* s = n.getComponent<Slider>();
    if (!s) return std::nullopt;
    return formatNumber(s->value);
  }
  // "Slider.value" splits at the first dot into the type "Slider" and the field "value". The
  // search includes derived types and moves on past a matching component that lacks the field.
  if (auto dot = name.find('.'); dot != std::string::npos) {
    const TypeInfo* t = TypeRegistry::find(name.substr(0, dot));
    if (!t) return std::nullopt;
    for (auto& c : n.components())
      if (c->type().isA(*t) && !c->removed())
        if (const FieldInfo* f = c->type().field(name.substr(dot + 1)))
          return valueText(f->save(static_cast<const void*>(c.get())));
  }
  return std::nullopt;
}

}  // namespace gb
