#pragma once
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Error.h"
#include "platform/math/Vec.h"
#include "platform/rx/ObservableValue.h"
#include "platform/scene/Component.h"
#include "platform/scene/Value.h"
#include "platform/tween/Ease.h"

namespace gb {

// What field loading may ask of the loader: references by path, templates by name.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual Node* resolveNode(const std::string& path) = 0;  // nullptr when absent
  virtual Node* resolveTemplate(const std::string& name) = 0;
  [[noreturn]] void fail(const std::string& message) const { throw Error(message); }
};

// Maps originals to their copies while a tree is copied; references outside the tree stay.
class CopyContext {
 public:
  std::map<const Object*, Object*> map;
  template <class T>
  T* remap(T* p) const {
    auto it = map.find(p);
    return it == map.end() ? p : static_cast<T*>(it->second);
  }
};

template <class T, class = void>
struct FieldTraits;  // load(T&, const Value&, LoadContext&), save(const T&) -> Value, copy(T&, const T&, CopyContext&)

struct FieldInfo {
  std::string name;
  std::function<void(void*, const Value&, LoadContext&)> load;
  std::function<Value(const void*)> save;
  std::function<void(void*, const void*, CopyContext&)> copy;
};

// A handler that a button, toggle or slider of the scene may be bound to.
struct HandlerInfo {
  std::string name;
  std::function<void(Component&, const Value& arg)> call;
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;                       // own fields, in declaration order
  std::vector<HandlerInfo> handlers;

  const FieldInfo* field(std::string_view n) const;  // own or inherited
  const HandlerInfo* handler(std::string_view n) const;
  bool isA(const TypeInfo& other) const {  // this type, or one of its bases
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  std::vector<const FieldInfo*> allFields() const;  // base fields first
};

// Every component type the scene may name.
class TypeRegistry {
 public:
  static void add(const TypeInfo& t);
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

// Declares fields and handlers of a component or record type S, in one place per type.
template <class S>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::vector<FieldInfo>& fields, std::vector<HandlerInfo>* handlers = nullptr)
      : fields_(fields), handlers_(handlers) {}

  // Field accessors receive a Component* for component types and an S* for records.
  template <class F>
  TypeBuilder& field(std::string name, F S::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Value& v, LoadContext& ctx) { FieldTraits<F>::load(self(o)->*member, v, ctx); },
        [member](const void* o) { return FieldTraits<F>::save(self(const_cast<void*>(o))->*member); },
        [member](void* d, const void* s, CopyContext& ctx) {
          FieldTraits<F>::copy(self(d)->*member, self(const_cast<void*>(s))->*member, ctx);
        }});
    return *this;
  }

  TypeBuilder& handler(std::string name, void (S::*fn)()) {
    addHandler(std::move(name), [fn](Component& c, const Value&) { (static_cast<S&>(c).*fn)(); });
    return *this;
  }
  template <class A>
  TypeBuilder& handler(std::string name, void (S::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    addHandler(std::move(name), [fn](Component& c, const Value& v) {
      Arg a{};
      struct NoRefs : LoadContext {
        Node* resolveNode(const std::string&) override { return nullptr; }
        Node* resolveTemplate(const std::string&) override { return nullptr; }
      } ctx;
      if (!v.isNull()) FieldTraits<Arg>::load(a, v, ctx);
      (static_cast<S&>(c).*fn)(a);
    });
    return *this;
  }

 private:
  static S* self(void* o) {
    if constexpr (std::is_base_of_v<Component, S>) return static_cast<S*>(static_cast<Component*>(o));
    else return static_cast<S*>(o);
  }
  void addHandler(std::string name, std::function<void(Component&, const Value&)> call) {
    if (!handlers_) throw Error("records have no handlers");
    handlers_->push_back({std::move(name), std::move(call)});
  }
  std::vector<FieldInfo>& fields_;
  std::vector<HandlerInfo>* handlers_;
};

namespace detail {
template <class T>
const TypeInfo& buildType(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder<T>&)) {
  static TypeInfo info = [&] {
    TypeInfo t;
    t.name = name;
    t.base = base;
    if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(t.fields, &t.handlers);
    describe(b);
    return t;
  }();
  return info;
}
struct Registrar {
  explicit Registrar(const TypeInfo& t) { TypeRegistry::add(t); }
};
}  // namespace detail

// In the class:   GB_COMPONENT(Game)
// In its .cpp:    GB_REGISTER_COMPONENT(Game, Component) { t.field("choose", &Game::choose); ... }
#define GB_COMPONENT(Type)                                                       \
 public:                                                                         \
  static const ::gb::TypeInfo& staticType();                                     \
  const ::gb::TypeInfo& type() const override { return Type::staticType(); }     \
                                                                                 \
 private:

// `c` as a T when its registered type is T or derives from it, else nullptr: what dynamic_cast
// answers, for a fraction of its cost, in the walks that every frame makes. T must register a
// type of its own (GB_COMPONENT), and every type its registered base.
template <class T>
T* componentAs(Component* c) {
  return c && c->type().isA(T::staticType()) ? static_cast<T*>(c) : nullptr;
}
template <class T>
const T* componentAs(const Component* c) {
  return c && c->type().isA(T::staticType()) ? static_cast<const T*>(c) : nullptr;
}
// The first component of n that is a T and not removed, as Node::getComponent<T> finds it.
template <class T>
T* componentOf(const Node& n) {
  for (auto& c : n.components())
    if (T* t = componentAs<T>(c.get()); t && !c->removed()) return t;
  return nullptr;
}

#define GB_REGISTER_COMPONENT(Type, Base)                                                        \
  static void gbDescribe_##Type(::gb::TypeBuilder<Type>& t);                                     \
  const ::gb::TypeInfo& Type::staticType() {                                                     \
    return ::gb::detail::buildType<Type>(#Type, &Base::staticType(), &gbDescribe_##Type);        \
  }                                                                                              \
  static const ::gb::detail::Registrar gbRegistrar_##Type(Type::staticType());                   \
  static void gbDescribe_##Type([[maybe_unused]] ::gb::TypeBuilder<Type>& t)

// ---- Field traits for the built-in kinds ----

[[noreturn]] void failKind(const char* expected, const Value& v);

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void load(T& f, const Value& v, LoadContext&) {
    if (!v.isNumber()) failKind("a number", v);
    f = T(v.asNumber());
  }
  static Value save(const T& f) { return Value(double(f)); }
  static void copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<bool> {
  static void load(bool& f, const Value& v, LoadContext&) {
    if (!v.isBool()) failKind("true or false", v);
    f = v.asBool();
  }
  static Value save(const bool& f) { return Value(f); }
  static void copy(bool& d, const bool& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static void load(std::string& f, const Value& v, LoadContext&) {
    if (!v.isString()) failKind("a text", v);
    f = v.asString();
  }
  static Value save(const std::string& f) { return Value(f); }
  static void copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

void loadFloats(float* out, int n, const Value& v);  // a list of n numbers
Value saveFloats(const float* in, int n);

template <>
struct FieldTraits<Vec2> {
  static void load(Vec2& f, const Value& v, LoadContext&) { loadFloats(&f.x, 2, v); }
  static Value save(const Vec2& f) { return saveFloats(&f.x, 2); }
  static void copy(Vec2& d, const Vec2& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
  static void load(Vec3& f, const Value& v, LoadContext&) { loadFloats(&f.x, 3, v); }
  static Value save(const Vec3& f) { return saveFloats(&f.x, 3); }
  static void copy(Vec3& d, const Vec3& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<Color> {
  static void load(Color& f, const Value& v, LoadContext&);  // [r, g, b, a] or "#rrggbb[aa]"
  static Value save(const Color& f) { return saveFloats(&f.r, 4); }
  static void copy(Color& d, const Color& s, CopyContext&) { d = s; }
};
template <>
struct FieldTraits<Ease> {
  static void load(Ease& f, const Value& v, LoadContext&);
  static Value save(const Ease& f) { return Value(std::string(easeName(f))); }
  static void copy(Ease& d, const Ease& s, CopyContext&) { d = s; }
};

template <class T>
struct FieldTraits<ObservableValue<T>> {
  static void load(ObservableValue<T>& f, const Value& v, LoadContext& ctx) {
    T x{};
    FieldTraits<T>::load(x, v, ctx);
    f.set(x);
  }
  static Value save(const ObservableValue<T>& f) { return FieldTraits<T>::save(f.value()); }
  static void copy(ObservableValue<T>& d, const ObservableValue<T>& s, CopyContext&) { d.set(s.value()); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void load(std::vector<T>& f, const Value& v, LoadContext& ctx) {
    if (!v.isArray()) failKind("a list", v);
    f.clear();
    f.resize(v.asArray().size());
    for (size_t i = 0; i < f.size(); ++i) {
      try {
        FieldTraits<T>::load(f[i], v.asArray()[i], ctx);
      } catch (const Error& e) {
        throw Error("entry " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static Value save(const std::vector<T>& f) {
    Value::Array a;
    for (auto& e : f) a.push_back(FieldTraits<T>::save(e));
    return Value(std::move(a));
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], ctx);
  }
};

// References: a node by path, a component by the path of its node (the first component of the
// field's type there).
template <class T>
struct FieldTraits<Ref<T>> {
  static void load(Ref<T>& f, const Value& v, LoadContext& ctx) {
    if (v.isNull()) return f.reset();
    if (!v.isString()) failKind("a node path", v);
    Node* n = ctx.resolveNode(v.asString());
    if (!n) ctx.fail("no node at path \"" + v.asString() + "\"");
    if constexpr (std::is_same_v<T, Node>) {
      f.reset(n);
    } else {
      T* c = n->getComponent<T>();
      if (!c) ctx.fail("the node \"" + v.asString() + "\" has no " + T::staticType().name);
      f.reset(c);
    }
  }
  static Value save(const Ref<T>& f) {
    T* p = f.get();
    if (!p) return Value();
    if constexpr (std::is_same_v<T, Node>) return Value(p->path());
    else return Value(p->node().path());
  }
  static void copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) { d.reset(ctx.remap(s.get())); }
};

// A stored node tree named in the scene's templates.
struct TemplateRef {
  Ref<Node> root;
  explicit operator bool() const { return bool(root); }
};
template <>
struct FieldTraits<TemplateRef> {
  static void load(TemplateRef& f, const Value& v, LoadContext& ctx);
  static Value save(const TemplateRef& f);
  static void copy(TemplateRef& d, const TemplateRef& s, CopyContext&) { d = s; }
};

// A scene-bound call: target node, "Type.handler", and an optional argument.
struct HandlerBinding {
  Ref<Node> target;
  std::string typeName, handlerName;
  Value arg;
  void invoke() const;  // throws gb::Error when the target or handler is gone
};
template <>
struct FieldTraits<HandlerBinding> {
  static void load(HandlerBinding& f, const Value& v, LoadContext& ctx);
  static Value save(const HandlerBinding& f);
  static void copy(HandlerBinding& d, const HandlerBinding& s, CopyContext& ctx) {
    d = s;
    d.target.reset(ctx.remap(s.target.get()));
  }
};

// Records (plain structs) describe their fields with `static void describe(TypeBuilder<S>&)`.
template <class S>
concept DescribedRecord = requires(TypeBuilder<S>& b) { S::describe(b); };

template <DescribedRecord S>
struct FieldTraits<S> {
  static const std::vector<FieldInfo>& fields() {
    static const std::vector<FieldInfo> f = [] {
      std::vector<FieldInfo> v;
      TypeBuilder<S> b(v);
      S::describe(b);
      return v;
    }();
    return f;
  }
  static void load(S& r, const Value& v, LoadContext& ctx) {
    if (!v.isObject()) failKind("an object", v);
    for (auto& [key, value] : v.asObject()) {
      const FieldInfo* fi = nullptr;
      for (auto& f : fields())
        if (f.name == key) fi = &f;
      if (!fi) ctx.fail("unknown field \"" + key + "\"");
      try {
        fi->load(&r, value, ctx);
      } catch (const Error& e) {
        throw Error(key + ": " + e.what());
      }
    }
  }
  static Value save(const S& r) {
    Value::Object o;
    for (auto& f : fields()) o.emplace(f.name, f.save(&r));
    return Value(std::move(o));
  }
  static void copy(S& d, const S& s, CopyContext& ctx) {
    for (auto& f : fields()) f.copy(&d, &s, ctx);
  }
};

}  // namespace gb
