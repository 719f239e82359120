#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gb {

// The Java world inside the desktop host: objects, the classes that make them and the values that
// cross a call. Only the host's own files use it.

struct HostObject {
  explicit HostObject(std::string javaClass) : className(std::move(javaClass)) {}
  virtual ~HostObject() = default;
  virtual std::string toString() const { return className + "@" + std::to_string(serial); }

  std::string className;  // the object's own class
  uint64_t serial = 0;    // numbered by the host in order of creation
};

using ObjectPtr = std::shared_ptr<HostObject>;

// java.lang.String, when one is handed around as an object.
struct StringObject : HostObject {
  explicit StringObject(std::string s) : HostObject("java.lang.String"), text(std::move(s)) {}
  std::string toString() const override { return text; }
  std::string text;
};

// An argument or result inside the host. Text is a String (nullopt: null); an ObjectPtr may be null.
using HostValue = std::variant<std::monostate, bool, int32_t, int64_t, std::optional<std::string>,
                               std::vector<uint8_t>, std::vector<int64_t>, ObjectPtr>;

// Thrown by a method's body to stand for a Java exception.
struct JavaThrow {
  std::string exceptionClass;  // "java.lang.NullPointerException"
  std::string message;
};

struct HostCall {
  ObjectPtr self;  // null for static methods
  std::vector<HostValue>& args;
};

struct HostMethod {
  std::string name;  // "<init>" for a constructor, which returns the new object
  bool isStatic = false;
  std::vector<std::string> params;  // Java type names
  std::string returns;              // Java type name; "void" for constructors
  std::function<HostValue(HostCall&)> body;
  int since = 1;  // the API level that added it: a phone below that level does not have it
};

struct HostField {
  std::string name;
  std::string type;  // Java type name
  std::function<HostValue()> read;
  int since = 1;
};

struct HostClass {
  std::string name;
  std::vector<std::string> supers;  // direct superclass and interfaces; java.lang.Object is implied
  std::vector<HostMethod> methods;
  std::vector<HostField> staticFields;
  int since = 1;
};

// Argument readers for method bodies; a null where a value is needed throws NullPointerException.
std::optional<std::string> textArg(const HostValue& v);  // String or a String object; nullopt: null
std::string requiredText(const HostValue& v);
ObjectPtr objectArg(const HostValue& v);
template <typename T>
std::shared_ptr<T> requiredObject(const HostValue& v) {
  auto object = std::dynamic_pointer_cast<T>(objectArg(v));
  if (!object) throw JavaThrow{"java.lang.NullPointerException", "a required object is null"};
  return object;
}
const std::vector<uint8_t>& bytesArg(const HostValue& v);
const std::vector<int64_t>& longsArg(const HostValue& v);

}  // namespace gb
