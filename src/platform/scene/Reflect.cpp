/*
 * Finds component types, fields and handlers by name, and converts between scene values and
 * fields. Lookups start at a type and climb its bases. Bad data is reported by throwing Error. A
 * handler binding has its type, handler and node checked when it is loaded, yet stores the type
 * and handler as names, so invoke looks them up again on each call and also notices a target
 * destroyed since.
 */
#include "platform/scene/Reflect.h"

#include <algorithm>
#include <cstdlib>

namespace gb {

// The type's own fields are searched before inherited ones, so a field declared again in a derived
// type hides the base's. The result points into the type's vector and holds only while that vector
// is unchanged.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& h : t->handlers)
      if (h.name == n) return &h;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain was gathered from derived to base, so walking it backwards puts base fields first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) out.push_back(&f);
  return out;
}

namespace {
std::vector<const TypeInfo*>& registry() {
  // Local to the function so that it is built on first use: registrars in different source files
  // run during static initialisation in no fixed order.
  static std::vector<const TypeInfo*> r;
  return r;
}
}  // namespace

void TypeRegistry::add(const TypeInfo& t) {
  auto& r = registry();
  // Duplicates are told by address, not by name; of two types with one name, find returns the one
  // added first.
  if (std::find(r.begin(), r.end(), &t) == r.end()) r.push_back(&t);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  // Answered directly, so the root type is found without being registered.
  if (name == "Component") return &Component::staticType();
  for (auto* t : registry())
    if (t->name == name) return t;
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() { return registry(); }

void failKind(const char* expected, const Value& v) {
  throw Error(std::string("expected ") + expected + ", found " + v.kindName());
}

void loadFloats(float* out, int n, const Value& v) {
  // The length must match exactly, and is checked before any float is written. Entries are then
  // written one by one, so a bad third entry leaves the first two already stored.
  if (!v.isArray() || int(v.asArray().size()) != n)
    throw Error("expected a list of " + std::to_string(n) + " numbers, found " +
                (v.isArray() ? "a list of " + std::to_string(v.asArray().size()) : std::string(v.kindName())));
  for (int i = 0; i < n; ++i) {
    if (!v.asArray()[i].isNumber()) failKind("a number", v.asArray()[i]);
    out[i] = float(v.asArray()[i].asNumber());
  }
}

Value saveFloats(const float* in, int n) {
  Value::Array a;
  for (int i = 0; i < n; ++i) a.emplace_back(double(in[i]));
  return Value(std::move(a));
}

void FieldTraits<Color>::load(Color& f, const Value& v, LoadContext&) {
  if (v.isString()) {
    const std::string& s = v.asString();
    // The digits are checked first because strtol would quietly read "zz" as 0. "#ff8000" gives 1,
    // 128/255 and 0, with alpha 1 as the last pair is absent.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    auto channel = [&](size_t i) { return float(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
    f = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    return;
  }
  // Fills the colour through a pointer to its first channel, so r, g, b and a must stay adjacent
  // and in this order.
  loadFloats(&f.r, 4, v);
}

void FieldTraits<Ease>::load(Ease& f, const Value& v, LoadContext&) {
  if (!v.isString()) failKind("an easing name", v);
  auto e = easeFromName(v.asString());
  if (!e) throw Error("unknown easing \"" + v.asString() + "\"");
  f = *e;
}

void FieldTraits<TemplateRef>::load(TemplateRef& f, const Value& v, LoadContext& ctx) {
  // Null is a valid value that empties the reference, while a name that resolves to nothing is an
  // error.
  if (v.isNull()) return f.root.reset();
  if (!v.isString()) failKind("a template name", v);
  Node* t = ctx.resolveTemplate(v.asString());
  if (!t) ctx.fail("no template named \"" + v.asString() + "\"");
  f.root.reset(t);
}

Value FieldTraits<TemplateRef>::save(const TemplateRef& f) {
  // A template that has been destroyed reads as empty here and is saved as null.
  Node* n = f.root.get();
  return n ? Value(n->name()) : Value();
}

void HandlerBinding::invoke() const {
  Node* n = target.get();
  if (!n) throw Error("the handler " + typeName + "." + handlerName + " has lost its target node");
  const TypeInfo* t = TypeRegistry::find(typeName);
  if (!t) throw Error("unknown component type " + typeName);
  // The first component that is of the named type or derives from it, and is not removed, takes
  // the call; later ones are not tried. The handler is looked up from the component's actual type,
  // so a derived type's handler of the same name wins.
  for (auto& c : n->components())
    if (c->type().isA(*t) && !c->removed()) {
      const HandlerInfo* h = c->type().handler(handlerName);
      if (!h) throw Error(typeName + " has no handler " + handlerName);
      h->call(*c, arg);
      return;
    }
  throw Error("the node " + n->path() + " has no " + typeName + " for " + handlerName);
}

void FieldTraits<HandlerBinding>::load(HandlerBinding& f, const Value& v, LoadContext& ctx) {
  // {"target": "/path", "handler": "Type.name", "arg": value}
  if (!v.isObject()) failKind("a handler binding {target, handler, arg}", v);
  const Value* target = v.find("target");
  const Value* handler = v.find("handler");
  if (!target || !target->isString()) ctx.fail("a handler binding needs a \"target\" node path");
  if (!handler || !handler->isString()) ctx.fail("a handler binding needs a \"handler\" named Type.handler");
  // Unknown keys are refused, so that a misspelt "arg" is not taken for a missing one.
  for (auto& [key, _] : v.asObject())
    if (key != "target" && key != "handler" && key != "arg") ctx.fail("unknown key \"" + key + "\" in a handler binding");
  const std::string& h = handler->asString();
  auto dot = h.find('.');
  if (dot == std::string::npos) ctx.fail("a handler is written Type.handler, found \"" + h + "\"");
  // The first dot splits the name: "Menu.open" gives type "Menu" and handler "open".
  f.typeName = h.substr(0, dot);
  f.handlerName = h.substr(dot + 1);
  const TypeInfo* t = TypeRegistry::find(f.typeName);
  if (!t) ctx.fail("unknown component type " + f.typeName);
  if (!t->handler(f.handlerName)) ctx.fail(f.typeName + " has no handler " + f.handlerName);
  // Only the node's existence is checked here; whether it carries a fitting component shows in
  // invoke.
  Node* n = ctx.resolveNode(target->asString());
  if (!n) ctx.fail("no node at path \"" + target->asString() + "\"");
  f.target.reset(n);
  f.arg = v.find("arg") ? *v.find("arg") : Value();
}

Value FieldTraits<HandlerBinding>::save(const HandlerBinding& f) {
  Value::Object o;
  o.emplace("target", f.target ? Value(f.target->path()) : Value());
  o.emplace("handler", Value(f.typeName + "." + f.handlerName));
  // A null argument is left out, as load turns a missing "arg" back into null.
  if (!f.arg.isNull()) o.emplace("arg", f.arg);
  return Value(std::move(o));
}

}  // namespace gb
