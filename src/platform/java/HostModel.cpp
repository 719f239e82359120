/*
 * Takes typed arguments out of a HostValue for method bodies, and turns a wrong kind or an
 * unwanted null into a JavaThrow that stands for the Java exception.
 */
#include "platform/java/HostModel.h"

namespace gb {
namespace {
[[noreturn]] void nullArgument(const char* what) {
  throw JavaThrow{"java.lang.NullPointerException", std::string("a required ") + what + " is null"};
}
}  // namespace

std::optional<std::string> textArg(const HostValue& v) {
  if (auto* text = std::get_if<std::optional<std::string>>(&v)) return *text;
  // A null reference counts as a null String; an object of another class falls through to the cast
  // error.
  if (auto* object = std::get_if<ObjectPtr>(&v)) {
    if (!*object) return std::nullopt;
    if (auto* s = dynamic_cast<StringObject*>(object->get())) return s->text;
  }
  throw JavaThrow{"java.lang.ClassCastException", "not a String"};
}

std::string requiredText(const HostValue& v) {
  auto text = textArg(v);
  if (!text) nullArgument("String");
  return *text;
}

ObjectPtr objectArg(const HostValue& v) {
  if (auto* object = std::get_if<ObjectPtr>(&v)) return *object;
  throw JavaThrow{"java.lang.ClassCastException", "not an object"};
}

// The result refers into v, so v must outlive it.
const std::vector<uint8_t>& bytesArg(const HostValue& v) {
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&v)) return *bytes;
  // A vector cannot be null, so a null array arrives as an empty ObjectPtr and is told apart from
  // a wrong type here.
  if (auto* object = std::get_if<ObjectPtr>(&v); object && !*object) nullArgument("byte[]");
  throw JavaThrow{"java.lang.ClassCastException", "not a byte[]"};
}

const std::vector<int64_t>& longsArg(const HostValue& v) {
  if (auto* values = std::get_if<std::vector<int64_t>>(&v)) return *values;
  if (auto* object = std::get_if<ObjectPtr>(&v); object && !*object) nullArgument("long[]");
  throw JavaThrow{"java.lang.ClassCastException", "not a long[]"};
}

}  // namespace gb
