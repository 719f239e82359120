/*
 * Keeps named callbacks and runs them when a dump is collected, so values are as fresh as the
 * call. Adding a key again replaces its callback.
 */
#include "platform/driver/DumpSections.h"

#include <map>

namespace gb {
namespace {
std::map<std::string, std::function<Value()>>& sections() {
  // Built on first use, so registering from another file's static initialiser works in any order.
  static std::map<std::string, std::function<Value()>> s;
  return s;
}
std::function<std::optional<std::string>()>& toastReader() {
  static std::function<std::optional<std::string>()> r;
  return r;
}
}  // namespace

void DumpSections::add(std::string key, std::function<Value()> section) { sections()[std::move(key)] = std::move(section); }

Value::Object DumpSections::collect() {
  Value::Object o;
  for (auto& [k, f] : sections()) o.emplace(k, f());
  return o;
}

void DumpSections::setToastReader(std::function<std::optional<std::string>()> reader) {
  toastReader() = std::move(reader);
}

std::optional<std::string> DumpSections::toastText() {
  return toastReader() ? toastReader()() : std::nullopt;
}

}  // namespace gb
