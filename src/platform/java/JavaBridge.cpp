/*
 * Puts typed C++ calls on top of the few do... methods that a concrete bridge implements. Each
 * call wrapper builds a JType for the expected result, passes through call() to doCall, and then
 * either unpacks the JResult with expect() or wraps its reference with adopt(). Instance and
 * static calls share that path and differ in the isStatic flag. A JavaRef keeps a plain pointer to
 * its bridge, so the bridge must outlive the references it handed out.
 */
#include "platform/java/JavaBridge.h"

#include <utility>

namespace gb {

// A null object leaves bridge_ null too, so an empty reference never calls the bridge.
template <RefKind Kind>
JavaRef<Kind>::JavaRef(JavaBridge& bridge, JObject object) noexcept
    : bridge_(object.isNull() ? nullptr : &bridge), object_(object) {}

// Emptying the source leaves one owner, so the Java reference is not deleted twice.
template <RefKind Kind>
JavaRef<Kind>::JavaRef(JavaRef&& other) noexcept
    : bridge_(std::exchange(other.bridge_, nullptr)), object_(std::exchange(other.object_, {})) {}

template <RefKind Kind>
JavaRef<Kind>& JavaRef<Kind>::operator=(JavaRef&& other) noexcept {
  // Without this test, assigning a reference to itself would delete the object it is meant to
  // keep.
  if (this != &other) {
    reset();
    bridge_ = std::exchange(other.bridge_, nullptr);
    object_ = std::exchange(other.object_, {});
  }
  return *this;
}

// Kind goes along so that the bridge deletes the reference as the sort it was created as. Clearing
// both fields makes a second reset do nothing.
template <RefKind Kind>
void JavaRef<Kind>::reset() noexcept {
  if (bridge_ && !object_.isNull()) bridge_->deleteRef(object_, Kind);
  bridge_ = nullptr;
  object_ = {};
}

// The member templates are defined in this .cpp, so other files can link only against the kinds
// instantiated here.
template class JavaRef<RefKind::Local>;
template class JavaRef<RefKind::Global>;

// A std::string cannot be built from a null pointer, so null text becomes a null reference that
// still carries the String type for the signature.
JArg::JArg(const char* text) {
  if (text)
    value_ = std::string(text);
  else {
    value_ = JObject{};
    declared_ = "java.lang.String";
  }
}
JArg::JArg(std::string text) : value_(std::move(text)) {}
JArg::JArg(int32_t value) : value_(value) {}
JArg::JArg(int64_t value) : value_(value) {}
JArg::JArg(std::vector<uint8_t> bytes) : value_(std::move(bytes)) {}
JArg::JArg(std::vector<int64_t> values) : value_(std::move(values)) {}

JArg::JArg(JObject object, std::string declaredClass) : value_(object), declared_(std::move(declaredClass)) {
  // Tests the member, since the parameter has already been moved from.
  if (declared_.empty()) throw Error("a reference argument needs the class its parameter is declared with");
}

// Changes the type named in the signature and leaves the value as text, for example to pass a
// title where createChooser declares java.lang.CharSequence.
JArg& JArg::as(std::string declaredClass) {
  if (!std::holds_alternative<std::string>(value_))
    throw Error("only a text argument can be passed as another class, not " + typeName());
  declared_ = std::move(declaredClass);
  return *this;
}

std::string JArg::typeName() const {
  if (!declared_.empty()) return declared_;
  // The numbers are positions in value_'s variant: text, int32_t, int64_t, bytes, longs.
  // Reordering its alternatives means changing these cases too.
  switch (value_.index()) {
    case 0:
      return "java.lang.String";
    case 1:
      return "int";
    case 2:
      return "long";
    case 3:
      return "byte[]";
    case 4:
      return "long[]";
    default:
      return "java.lang.Object";  // unreachable: references always carry a class
  }
}

std::string JType::name() const {
  switch (kind) {
    case Kind::Void:
      return "void";
    case Kind::Boolean:
      return "boolean";
    case Kind::Int:
      return "int";
    case Kind::String:
      return "java.lang.String";
    case Kind::Object:
      return className;
  }
  return "void";
}

JResult JavaBridge::call(JObject target, bool isStatic, std::string_view method, const JType& result,
                         const JArgs& args) {
  // Checked before doCall, so a call without a result class never reaches the concrete bridge.
  if (result.kind == JType::Kind::Object && result.className.empty())
    throw Error("a call that returns an object must name the result class: " + std::string(method));
  return doCall(target, isStatic, method, result, args);
}

// Takes ownership of a returned reference before anything else can throw.
LocalRef JavaBridge::adopt(const JResult& result) {
  // A null object is a valid result and gives an empty LocalRef; only a result of another kind
  // throws.
  if (auto* object = std::get_if<JObject>(&result)) return LocalRef(*this, *object);
  throw Error("Java bridge: a call that should return an object returned none");
}

LocalRef JavaBridge::findClass(std::string_view className) { return LocalRef(*this, doFindClass(className)); }

LocalRef JavaBridge::newObject(std::string_view className, const JArgs& args) {
  return LocalRef(*this, doNewObject(className, args));
}

namespace {
// The kind must match exactly, with no conversion between int and boolean. A null String passes,
// because it is a nullopt inside the expected optional. The value is returned as a copy since r is
// usually a temporary that ends with the caller's statement.
template <typename T>
T expect(const JResult& r, std::string_view method) {
  if (auto* v = std::get_if<T>(&r)) return *v;
  throw Error("Java bridge: " + std::string(method) + " returned a value of another kind");
}
}  // namespace

void JavaBridge::callVoid(JObject target, std::string_view method, const JArgs& args) {
  call(target, false, method, {JType::Kind::Void, {}}, args);
}
bool JavaBridge::callBoolean(JObject target, std::string_view method, const JArgs& args) {
  return expect<bool>(call(target, false, method, {JType::Kind::Boolean, {}}, args), method);
}
int32_t JavaBridge::callInt(JObject target, std::string_view method, const JArgs& args) {
  return expect<int32_t>(call(target, false, method, {JType::Kind::Int, {}}, args), method);
}
std::optional<std::string> JavaBridge::callString(JObject target, std::string_view method,
                                                  const JArgs& args) {
  return expect<std::optional<std::string>>(call(target, false, method, {JType::Kind::String, {}}, args),
                                            method);
}
LocalRef JavaBridge::callObject(JObject target, std::string_view method, std::string_view resultClass,
                                const JArgs& args) {
  return adopt(call(target, false, method, JType::object(std::string(resultClass)), args));
}

void JavaBridge::callStaticVoid(JObject cls, std::string_view method, const JArgs& args) {
  call(cls, true, method, {JType::Kind::Void, {}}, args);
}
bool JavaBridge::callStaticBoolean(JObject cls, std::string_view method, const JArgs& args) {
  return expect<bool>(call(cls, true, method, {JType::Kind::Boolean, {}}, args), method);
}
int32_t JavaBridge::callStaticInt(JObject cls, std::string_view method, const JArgs& args) {
  return expect<int32_t>(call(cls, true, method, {JType::Kind::Int, {}}, args), method);
}
std::optional<std::string> JavaBridge::callStaticString(JObject cls, std::string_view method,
                                                        const JArgs& args) {
  return expect<std::optional<std::string>>(call(cls, true, method, {JType::Kind::String, {}}, args), method);
}
LocalRef JavaBridge::callStaticObject(JObject cls, std::string_view method, std::string_view resultClass,
                                      const JArgs& args) {
  return adopt(call(cls, true, method, JType::object(std::string(resultClass)), args));
}

// Field reads go straight to doGetStaticField and bypass call(), which is why getStaticObject
// checks the class name itself.
std::optional<std::string> JavaBridge::getStaticString(JObject cls, std::string_view field) {
  return expect<std::optional<std::string>>(doGetStaticField(cls, field, {JType::Kind::String, {}}), field);
}
int32_t JavaBridge::getStaticInt(JObject cls, std::string_view field) {
  return expect<int32_t>(doGetStaticField(cls, field, {JType::Kind::Int, {}}), field);
}
LocalRef JavaBridge::getStaticObject(JObject cls, std::string_view field, std::string_view fieldClass) {
  if (fieldClass.empty())
    throw Error("a static object field read must name the field's class: " + std::string(field));
  return adopt(doGetStaticField(cls, field, JType::object(std::string(fieldClass))));
}

// The reference passed in is not taken over: whoever holds it still has to delete it, apart from
// the new global one.
GlobalRef JavaBridge::newGlobalRef(JObject object) { return GlobalRef(*this, doNewGlobalRef(object)); }

}  // namespace gb
