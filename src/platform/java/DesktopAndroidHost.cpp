/*
 * Answers Java bridge calls from tables of host classes instead of a Java VM. AndroidWorld
 * supplies the classes once, at construction. A method call then resolves its reference to an
 * object, finds the member by name and exact parameter types, converts the arguments, checks the
 * refusals and runs the body, whose result goes back as a plain value or a new reference. The
 * reference table shares ownership of its objects until deleteRef. Finding a class, creating an
 * object, calling a method and reading a static field each leave a record, and bridge operations
 * belong to the thread that made the host.
 */
#include "platform/java/DesktopAndroidHost.h"

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>

#include "platform/RecordLimit.h"
#include "platform/device/Log.h"
#include "platform/java/AndroidWorld.h"
#include "platform/java/JavaTypes.h"

namespace gb {
namespace {

using Reason = JavaError::Reason;

[[noreturn]] void fail(Reason reason, const std::string& message) {
  throw JavaError(reason, "Java: " + message);
}

// The object behind a class reference. It points into Impl::classes, whose map nodes stay in
// place, so that map must not lose entries while class objects exist.
struct ClassObject : HostObject {
  explicit ClassObject(const HostClass& c) : HostObject("java.lang.Class"), cls(&c) {}
  std::string toString() const override { return "class " + cls->name; }
  const HostClass* cls;
};

bool isPrimitive(const std::string& type) {
  static const char* kPrimitives[] = {"boolean", "byte", "char", "short", "int", "long", "float", "double"};
  return std::find(std::begin(kPrimitives), std::end(kPrimitives), type) != std::end(kPrimitives);
}

std::string joined(const std::vector<std::string>& types) {
  std::string s;
  for (auto& t : types) s += (s.empty() ? "" : ", ") + t;
  return s;
}

// Names a member for error messages: a constructor of a.B taking an int and a long becomes
// "constructor a.B(int, long)", a method f of it "a.B.f(int, long)".
std::string memberText(const std::string& cls, const std::string& member,
                       const std::vector<std::string>& types) {
  if (member == "<init>") return "constructor " + cls + "(" + joined(types) + ")";
  return cls + "." + member + "(" + joined(types) + ")";
}

// The types as the caller declared them, in order. They go into the record and are also what
// findMethod matches against.
std::vector<std::string> typesOf(const JArgs& args) {
  std::vector<std::string> types;
  for (auto& a : args) types.push_back(a.typeName());
  return types;
}

}  // namespace

struct DesktopAndroidHost::Impl {
  struct RefEntry {
    ObjectPtr object;
    RefKind kind;
  };
  struct Found {
    const HostMethod* method = nullptr;
    const HostClass* declaredIn = nullptr;
  };

  explicit Impl(AndroidHostConfig config)
      : world(std::move(config), [this](ObjectPtr o) { return number(std::move(o)); }) {
    // The name is copied out before the class is moved into the map. If two classes had the same
    // name, emplace would keep the first.
    for (auto& c : world.classes()) {
      std::string name = c.name;
      classes.emplace(std::move(name), std::move(c));
    }
    // Runs after the map is filled, since each class object keeps the address of its entry. There
    // is one object per class, so isSameObject holds for two lookups of the same name.
    for (auto& [name, cls] : classes) classObjects[name] = number(std::make_shared<ClassObject>(cls));
  }

  // Serials and reference ids are separate counters: an object gets one serial here, however many
  // references to it are made later.
  ObjectPtr number(ObjectPtr object) {
    object->serial = nextSerial++;
    return object;
  }

  void checkThread() const {
    if (std::this_thread::get_id() != owner)
      throw Error("Java bridge used from a thread other than the one it belongs to");
  }

  // Adds an entry even if the object already has one, so each reference needs its own delete. Ids
  // count up and are not reused, which lets resolve report a deleted reference instead of reaching
  // another object. A null object gives the null reference and no entry.
  JObject newRef(const ObjectPtr& object, RefKind kind) {
    if (!object) return {};
    uint64_t id = nextRef++;
    refs.emplace(id, RefEntry{object, kind});
    return {id};
  }

  // The object behind a reference; null for the null reference.
  ObjectPtr resolve(JObject ref) const {
    if (ref.isNull()) return nullptr;
    auto it = refs.find(ref.id);
    if (it == refs.end())
      fail(Reason::BadReference, "reference " + std::to_string(ref.id) + " was deleted or never made here");
    return it->second.object;
  }

  const HostClass* lookup(std::string_view name) const {
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
  }

  // Subtype test over the supers of the known classes. Any type but a primitive counts as a
  // java.lang.Object, even one with no entry here; for other targets an unknown class is only
  // itself. So "int" is not an Object.
  bool isA(const std::string& cls, const std::string& target) const {
    if (cls == target || (target == "java.lang.Object" && !isPrimitive(cls))) return true;
    const HostClass* c = lookup(cls);
    if (!c) return false;
    return std::any_of(c->supers.begin(), c->supers.end(), [&](auto& s) { return isA(s, target); });
  }

  // Searches the class, then its supertypes, as GetMethodID does. `sameName` collects the
  // overloads seen, for the error message.
  Found findMethod(const HostClass& cls, std::string_view name, bool isStatic,
                   const std::vector<std::string>& types, std::vector<std::string>& sameName) const {
    for (auto& m : cls.methods) {
      if (m.name != name || m.isStatic != isStatic) continue;
      // Parameter types must be equal, as in a JNI signature: a method declared with
      // java.lang.Object is not found by a call that declares java.lang.String.
      if (m.params == types) return {&m, &cls};
      sameName.push_back((name == "<init>" ? cls.name : std::string(name)) + "(" + joined(m.params) + ")");
    }
    if (name == "<init>") return {};  // constructors are not inherited
    for (auto& s : cls.supers)
      if (const HostClass* super = lookup(s))
        if (Found f = findMethod(*super, name, isStatic, types, sameName); f.method) return f;
    return {};
  }

  // Looks in the class first and then depth first through its supers, so a field of the class
  // hides one of the same name above it.
  const HostField* findField(const HostClass& cls, std::string_view name) const {
    for (auto& f : cls.staticFields)
      if (f.name == name) return &f;
    for (auto& s : cls.supers)
      if (const HostClass* super = lookup(s))
        if (const HostField* f = findField(*super, name)) return f;
    return nullptr;
  }

  // An empty member in a refusal covers the whole class, its constructor included. The class name
  // must match exactly; supertypes are not searched here, so doCall asks about the declaring class
  // as well.
  bool refused(const std::string& cls, std::string_view member) const {
    return std::any_of(refusals.begin(), refusals.end(),
                       [&](auto& r) { return r.first == cls && (r.second.empty() || r.second == member); });
  }

  // Turns the caller's arguments into the values a body takes. The method must come from
  // findMethod with the types of these same arguments, which makes params as long as args. The
  // matched types are only declared ones, so the actual values are checked here.
  std::vector<HostValue> convertArgs(const JArgs& args, const HostMethod& method,
                                     const std::string& where) const {
    std::vector<HostValue> values;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& param = method.params[i];
      std::string position = where + ", argument " + std::to_string(i + 1);
      const auto& v = args[i].value();
      if (auto* text = std::get_if<std::string>(&v)) {
        if (!isA("java.lang.String", param))
          fail(Reason::BadArgument, position + ": a String is not a " + param);
        values.emplace_back(std::optional<std::string>(*text));
      } else if (auto* ref = std::get_if<JObject>(&v)) {
        if (isPrimitive(param))
          fail(Reason::BadArgument, position + ": a reference cannot be passed as " + param);
        ObjectPtr object = resolve(*ref);
        // A null reference passes for any parameter that is not primitive. Otherwise the object's
        // own class decides, whatever type the caller declared.
        if (object && !isA(object->className, param))
          fail(Reason::BadArgument, position + ": a " + object->className + " is not a " + param);
        values.emplace_back(object);
      } else {
        std::visit(
            [&](auto& x) {
              // std::visit instantiates this lambda for strings and references too, although the
              // branches above have already taken them; the test leaves its body empty for those
              // two types.
              if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, std::string> &&
                            !std::is_same_v<std::decay_t<decltype(x)>, JObject>)
                values.emplace_back(x);
            },
            v);
      }
    }
    return values;
  }

  // Text for the call record only. Values of other kinds, such as the one a void method gives,
  // become an empty text.
  std::string resultText(const HostValue& v) const {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::optional<std::string>>(&v)) return s->value_or("null");
    if (auto* o = std::get_if<ObjectPtr>(&v)) return *o ? (*o)->toString() : "null";
    return "";
  }

  // A body's value as the caller asked for it; the declared type has already been checked.
  JResult toResult(HostValue v, const JType& type) {
    switch (type.kind) {
      case JType::Kind::Void:
        return std::monostate{};
      case JType::Kind::Boolean:
        return std::get<bool>(v);
      case JType::Kind::Int:
        return std::get<int32_t>(v);
      case JType::Kind::String:
        return textArg(v);
      case JType::Kind::Object:
        // A body may give its String as plain text. A caller that asked for an object needs a
        // reference, so the text is wrapped in a new numbered object; a null String becomes the
        // null reference.
        if (auto* s = std::get_if<std::optional<std::string>>(&v))
          return newRef(*s ? number(std::make_shared<StringObject>(**s)) : nullptr, RefKind::Local);
        return newRef(std::get<ObjectPtr>(v), RefKind::Local);
    }
    return std::monostate{};
  }

  // Runs a body and turns what it throws into a JavaError with Reason::Threw. A JavaThrow keeps
  // the Java exception class it names, while another C++ exception is reported as a
  // java.lang.RuntimeException.
  HostValue runBody(const HostMethod& method, ObjectPtr self, std::vector<HostValue>& args,
                    const std::string& where) {
    try {
      HostCall call{std::move(self), args};
      return method.body(call);
    } catch (const JavaThrow& t) {
      fail(Reason::Threw, where + " threw " + t.exceptionClass + ": " + t.message);
    } catch (const std::exception& e) {
      fail(Reason::Threw, where + " threw java.lang.RuntimeException: " + e.what());
    }
  }

  // Runs one bridge operation and records it, failed or not.
  template <typename Body>
  auto recorded(JavaCallRecord record, Body&& body) {
    try {
      // The body gets the record by reference and fills it in as it goes, so after a failure the
      // record still holds what was known by then, such as the class name.
      auto result = body(record);
      keepRecord(calls, std::move(record));
      return result;
    } catch (const std::exception& e) {
      record.error = e.what();
      keepRecord(calls, std::move(record));
      throw;
    }
  }

  // The thread that constructs the host; checkThread and deleteRef compare with it.
  std::thread::id owner = std::this_thread::get_id();
  uint64_t nextSerial = 1;
  uint64_t nextRef = 1;
  // std::less<> lets the maps be searched with a string_view without building a string.
  std::map<std::string, HostClass, std::less<>> classes;
  std::map<std::string, ObjectPtr, std::less<>> classObjects;
  std::unordered_map<uint64_t, RefEntry> refs;
  std::vector<std::pair<std::string, std::string>> refusals;
  std::vector<JavaCallRecord> calls;
  AndroidWorld world;  // last: its bodies use the members above
};

DesktopAndroidHost::DesktopAndroidHost(AndroidHostConfig config)
    : impl_(std::make_unique<Impl>(std::move(config))) {}

DesktopAndroidHost::~DesktopAndroidHost() = default;

void DesktopAndroidHost::setClipboardHook(std::function<void(const std::string&)> hook) {
  impl_->world.setClipboardHook(std::move(hook));
}
void DesktopAndroidHost::setImageViewerHook(std::function<void(const std::filesystem::path&)> hook) {
  impl_->world.setImageViewerHook(std::move(hook));
}
void DesktopAndroidHost::replaceCurrentActivity() { impl_->world.replaceCurrentActivity(); }
void DesktopAndroidHost::refuse(std::string className, std::string member) {
  impl_->refusals.emplace_back(std::move(className), std::move(member));
}
void DesktopAndroidHost::clearRefusals() { impl_->refusals.clear(); }

size_t DesktopAndroidHost::liveReferences() const { return impl_->refs.size(); }
// Global references outlast the call that made them, so this count shows what the program still
// keeps, apart from its local references.
size_t DesktopAndroidHost::liveGlobalReferences() const {
  return size_t(std::count_if(impl_->refs.begin(), impl_->refs.end(),
                              [](auto& r) { return r.second.kind == RefKind::Global; }));
}

// Meant to work on any reference: a deleted one gives a text here, where resolve would throw.
std::string DesktopAndroidHost::describe(JObject object) const {
  if (object.isNull()) return "null";
  auto it = impl_->refs.find(object.id);
  return it == impl_->refs.end() ? "<deleted reference>" : it->second.object->toString();
}

const std::vector<JavaCallRecord>& DesktopAndroidHost::calls() const { return impl_->calls; }
const std::vector<SentIntent>& DesktopAndroidHost::intents() const { return impl_->world.intents(); }
const std::vector<GalleryEntry>& DesktopAndroidHost::gallery() const { return impl_->world.gallery(); }
const std::vector<VibrationRecord>& DesktopAndroidHost::vibrations() const {
  return impl_->world.vibrations();
}
const std::filesystem::path& DesktopAndroidHost::galleryFolder() const {
  return impl_->world.galleryFolder();
}
// Empties the histories only; references, refusals and the classes stay as they are.
void DesktopAndroidHost::clearRecords() {
  impl_->calls.clear();
  impl_->world.clearRecords();
}

bool DesktopAndroidHost::isSameObject(JObject a, JObject b) {
  impl_->checkThread();
  // Compares the objects, not the ids, so a local and a global reference to one object are the
  // same. Two null references are equal too.
  return impl_->resolve(a) == impl_->resolve(b);
}

// Being noexcept, it logs where other operations throw. From a foreign thread the entry stays,
// because the table has no lock.
void DesktopAndroidHost::deleteRef(JObject object, RefKind kind) noexcept {
  if (object.isNull()) return;
  if (std::this_thread::get_id() != impl_->owner) {
    Log::error("Java bridge: reference " + std::to_string(object.id) +
               " deleted from a foreign thread; kept");
    return;
  }
  auto it = impl_->refs.find(object.id);
  // The kind must match, as JNI has separate calls for local and global references. Deleting a
  // global reference as a local one leaves it in the table.
  if (it == impl_->refs.end() || it->second.kind != kind) {
    Log::error("Java bridge: delete of an unknown reference " + std::to_string(object.id));
    return;
  }
  impl_->refs.erase(it);
}

JObject DesktopAndroidHost::doFindClass(std::string_view className) {
  impl_->checkThread();
  JavaCallRecord record{
      JavaCallRecord::Kind::FindClass, std::string(className), {}, {}, "java.lang.Class", {}, {}};
  return impl_->recorded(std::move(record), [&](JavaCallRecord& r) {
    auto it = impl_->classObjects.find(className);
    // Refusals are not consulted here: a refused class can still be found, and the refusal shows
    // when a member of it is used.
    if (it == impl_->classObjects.end()) fail(Reason::NoClass, "no class " + std::string(className));
    r.result = it->second->toString();
    return impl_->newRef(it->second, RefKind::Local);
  });
}

JObject DesktopAndroidHost::doNewObject(std::string_view className, const JArgs& args) {
  impl_->checkThread();
  std::string cls(className);
  // The result type is "void" because JNI constructor signatures end that way, although the caller
  // receives an object.
  JavaCallRecord record{JavaCallRecord::Kind::NewObject, cls, "<init>", typesOf(args), "void", {}, {}};
  return impl_->recorded(std::move(record), [&](JavaCallRecord& r) {
    const HostClass* c = impl_->lookup(className);
    if (!c) fail(Reason::NoClass, "no class " + cls);
    std::string where = memberText(cls, "<init>", r.argTypes);
    std::vector<std::string> seen;
    const HostMethod* ctor = impl_->findMethod(*c, "<init>", false, r.argTypes, seen).method;
    if (!ctor) fail(Reason::NoMethod, "no " + where + (seen.empty() ? "" : " (it has " + joined(seen) + ")"));
    auto values = impl_->convertArgs(args, *ctor, where);
    // Checked after the lookup and the conversion, so a missing constructor or a wrong argument is
    // reported as such even when the class is refused.
    if (impl_->refused(cls, "<init>")) fail(Reason::Refused, "refused: " + where);
    // There is no target yet, so the body gets a null self and must give back the new object as
    // its value.
    ObjectPtr made = std::get<ObjectPtr>(impl_->runBody(*ctor, nullptr, values, where));
    r.result = made->toString();
    return impl_->newRef(made, RefKind::Local);
  });
}

JResult DesktopAndroidHost::doCall(JObject target, bool isStatic, std::string_view method,
                                   const JType& result, const JArgs& args) {
  impl_->checkThread();
  std::string name(method);
  JavaCallRecord record{isStatic ? JavaCallRecord::Kind::StaticCall : JavaCallRecord::Kind::Call,
                        {},
                        name,
                        typesOf(args),
                        result.name(),
                        {},
                        {}};
  return impl_->recorded(std::move(record), [&](JavaCallRecord& r) -> JResult {
    ObjectPtr self = impl_->resolve(target);
    if (!self) fail(Reason::BadReference, "call of " + name + " on a null reference");
    const HostClass* cls = nullptr;
    if (isStatic) {
      // A static call arrives on a class reference. The class to search is then the one that
      // object stands for, not java.lang.Class, and the body runs without a self.
      auto* classObject = dynamic_cast<ClassObject*>(self.get());
      if (!classObject)
        fail(Reason::BadArgument, "static call of " + name + " on a " + self->className + ", not a class");
      cls = classObject->cls;
      self = nullptr;
    } else {
      // The search starts at the object's own class, so an override there is found before the
      // method of a supertype.
      cls = impl_->lookup(self->className);
      if (!cls) fail(Reason::NoClass, "no class " + self->className + " for the target of " + name);
    }
    r.className = cls->name;
    std::string where = memberText(cls->name, name, r.argTypes);
    std::vector<std::string> seen;
    auto [m, declaredIn] = impl_->findMethod(*cls, name, isStatic, r.argTypes, seen);
    if (!m) {
      fail(Reason::NoMethod, std::string("no ") + (isStatic ? "static " : "") + "method " + where +
                                 (seen.empty() ? "" : " (it has " + joined(seen) + ")"));
    }
    // The return type is part of a JNI signature, so a mismatch counts as a missing method. It
    // must be equal; a supertype of the declared type does not match.
    if (m->returns != r.resultType)
      fail(Reason::NoMethod, where + " returns " + m->returns + ", not " + r.resultType);
    auto values = impl_->convertArgs(args, *m, where);
    // An inherited method is stopped by a refusal of either class: with f declared in A and called
    // on a B, refusing A.f or B.f has the same effect here.
    if (impl_->refused(cls->name, name) || impl_->refused(declaredIn->name, name))
      fail(Reason::Refused, "refused: " + where);
    HostValue value = impl_->runBody(*m, std::move(self), values, where);
    // Taken before the value is moved into toResult, which may wrap it in a reference.
    r.result = impl_->resultText(value);
    return impl_->toResult(std::move(value), result);
  });
}

JResult DesktopAndroidHost::doGetStaticField(JObject cls, std::string_view field, const JType& type) {
  impl_->checkThread();
  std::string name(field);
  JavaCallRecord record{JavaCallRecord::Kind::StaticField, {}, name, {}, type.name(), {}, {}};
  return impl_->recorded(std::move(record), [&](JavaCallRecord& r) -> JResult {
    ObjectPtr self = impl_->resolve(cls);
    // A null reference ends up here as well: the cast of a null pointer gives null, and the read
    // fails as a bad argument.
    auto* classObject = dynamic_cast<ClassObject*>(self.get());
    if (!classObject)
      fail(Reason::BadArgument, "static field " + name + " read from something that is not a class");
    r.className = classObject->cls->name;
    const HostField* f = impl_->findField(*classObject->cls, name);
    if (!f) fail(Reason::NoField, "no static field " + r.className + "." + name);
    if (f->type != r.resultType)
      fail(Reason::NoField,
           "static field " + r.className + "." + name + " is a " + f->type + ", not " + r.resultType);
    if (impl_->refused(r.className, name)) fail(Reason::Refused, "refused: " + r.className + "." + name);
    // The value is read on each access and not cached by the host.
    HostValue value = f->read();
    r.result = impl_->resultText(value);
    return impl_->toResult(std::move(value), type);
  });
}

JObject DesktopAndroidHost::doNewGlobalRef(JObject object) {
  impl_->checkThread();
  // Makes a second entry for the same object; the reference passed in stays valid and still has to
  // be deleted. Null gives null, and the operation leaves no call record.
  return impl_->newRef(impl_->resolve(object), RefKind::Global);
}

std::string JavaCallRecord::signature() const {
  if (kind == Kind::FindClass) return jniClassName(className);
  if (kind == Kind::StaticField) return jniDescriptor(resultType);
  return jniMethodSignature(argTypes, resultType);
}

}  // namespace gb
