#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Error.h"

namespace gb {

class JavaBridge;

// A non-owning view of a Java reference, as a jobject is. Id 0 is the null reference.
struct JObject {
  uint64_t id = 0;

  bool isNull() const { return id == 0; }
  friend bool operator==(JObject, JObject) = default;
};

enum class RefKind { Local, Global };

// Owns one Java reference and deletes it when it goes out of scope, also when an exception
// unwinds the block that opened it. Local references belong to the calling block; a global one
// may be kept in a field for as long as its holder lives.
template <RefKind Kind>
class JavaRef {
 public:
  JavaRef() = default;
  JavaRef(JavaBridge& bridge, JObject object) noexcept;  // adopts `object`
  JavaRef(JavaRef&& other) noexcept;
  JavaRef& operator=(JavaRef&& other) noexcept;
  JavaRef(const JavaRef&) = delete;
  JavaRef& operator=(const JavaRef&) = delete;
  ~JavaRef() { reset(); }

  JObject get() const { return object_; }
  bool isNull() const { return object_.isNull(); }
  explicit operator bool() const { return !isNull(); }
  void reset() noexcept;  // deletes the reference now; the handle becomes null

 private:
  JavaBridge* bridge_ = nullptr;
  JObject object_;
};

using LocalRef = JavaRef<RefKind::Local>;
using GlobalRef = JavaRef<RefKind::Global>;

// One argument of a Java call. Its Java type goes into the method's signature: text is
// java.lang.String, int32_t int, int64_t long, byte and int64_t vectors byte[] and long[]. A
// reference carries the type its parameter is declared with (the signature needs the declared
// type, not the object's own class); text may be declared as a supertype with as().
class JArg {
 public:
  using Value =
      std::variant<std::string, int32_t, int64_t, std::vector<uint8_t>, std::vector<int64_t>, JObject>;

  JArg(const char* text);  // nullptr passes a null String
  JArg(std::string text);
  JArg(int32_t value);
  JArg(int64_t value);
  JArg(bool) = delete;  // Java boolean parameters are not offered
  JArg(std::vector<uint8_t> bytes);
  JArg(std::vector<int64_t> values);
  JArg(JObject object, std::string declaredClass);  // throws gb::Error without a class
  template <RefKind Kind>
  JArg(const JavaRef<Kind>& ref, std::string declaredClass) : JArg(ref.get(), std::move(declaredClass)) {}

  // Passes text as a supertype of String, e.g. java.lang.CharSequence.
  JArg& as(std::string declaredClass);

  std::string typeName() const;  // the Java type as written in source: "int", "byte[]", a class
  const Value& value() const { return value_; }

 private:
  Value value_;
  std::string declared_;  // for references and retyped text; empty: the value's own type
};

using JArgs = std::vector<JArg>;

// The Java type a call returns or a field holds, as the caller expects it.
struct JType {
  enum class Kind { Void, Boolean, Int, String, Object };

  Kind kind = Kind::Void;
  std::string className;  // Object only, fully qualified

  static JType object(std::string className) { return {Kind::Object, std::move(className)}; }
  std::string name() const;  // "void", "boolean", "int", "java.lang.String" or the class
};

// A call's value on its way back: nothing, boolean, int, a String (nullopt: null) or a new reference.
using JResult = std::variant<std::monostate, bool, int32_t, std::optional<std::string>, JObject>;

// What a failed Java call says: why, and the member with its argument types in the message.
class JavaError : public Error {
 public:
  enum class Reason {
    NoClass,       // no class of that name
    NoMethod,      // no method or constructor with that name, those argument types and result
    NoField,       // no static field of that name and type
    BadArgument,   // an argument is not of its declared type, or the target is no object
    BadReference,  // a reference that was deleted, belongs elsewhere or is null where it may not be
    Refused,       // the platform turned the call down
    Threw,         // the Java method threw; the message names the exception
  };

  JavaError(Reason reason, const std::string& message) : Error(message), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

// The app's way of calling the platform's Java classes, shaped like JNI so that a JNI
// implementation is a thin layer: class handles by fully qualified name (nested classes with
// "$"), construction by class name, instance and static calls with the method chosen by name and
// argument types, static field reads. Every failure throws JavaError. Results that are objects
// come back as new local references; a null Java result is a null LocalRef or nullopt.
// One bridge belongs to one thread, as a JNIEnv does.
class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  LocalRef findClass(std::string_view className);  // "android.provider.MediaStore$Images$Media"
  LocalRef newObject(std::string_view className, const JArgs& args = {});

  void callVoid(JObject target, std::string_view method, const JArgs& args = {});
  bool callBoolean(JObject target, std::string_view method, const JArgs& args = {});
  int32_t callInt(JObject target, std::string_view method, const JArgs& args = {});
  std::optional<std::string> callString(JObject target, std::string_view method, const JArgs& args = {});
  LocalRef callObject(JObject target, std::string_view method, std::string_view resultClass,
                      const JArgs& args = {});

  void callStaticVoid(JObject cls, std::string_view method, const JArgs& args = {});
  bool callStaticBoolean(JObject cls, std::string_view method, const JArgs& args = {});
  int32_t callStaticInt(JObject cls, std::string_view method, const JArgs& args = {});
  std::optional<std::string> callStaticString(JObject cls, std::string_view method, const JArgs& args = {});
  LocalRef callStaticObject(JObject cls, std::string_view method, std::string_view resultClass,
                            const JArgs& args = {});

  std::optional<std::string> getStaticString(JObject cls, std::string_view field);
  int32_t getStaticInt(JObject cls, std::string_view field);
  LocalRef getStaticObject(JObject cls, std::string_view field, std::string_view fieldClass);

  GlobalRef newGlobalRef(JObject object);  // a reference that may outlive the calling block
  virtual bool isSameObject(JObject a, JObject b) = 0;

  // Ref's destructor calls this; a bad reference is logged, never thrown.
  virtual void deleteRef(JObject object, RefKind kind) noexcept = 0;

 protected:
  // The primitives an implementation provides. A JObject they return is a new reference that the
  // caller owns (local, except from doNewGlobalRef).
  virtual JObject doFindClass(std::string_view className) = 0;
  virtual JObject doNewObject(std::string_view className, const JArgs& args) = 0;
  virtual JResult doCall(JObject target, bool isStatic, std::string_view method, const JType& result,
                         const JArgs& args) = 0;
  virtual JResult doGetStaticField(JObject cls, std::string_view field, const JType& type) = 0;
  virtual JObject doNewGlobalRef(JObject object) = 0;

 private:
  JResult call(JObject target, bool isStatic, std::string_view method, const JType& result,
               const JArgs& args);
  LocalRef adopt(const JResult& result);
};

}  // namespace gb
