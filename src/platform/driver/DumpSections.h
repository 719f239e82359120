#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/scene/Value.h"

namespace gb {

// What services above the platform add to the state dump and to script checks: a service
// registers once (at static initialisation) and is asked whenever a dump is made.
class DumpSections {
 public:
  static void add(std::string key, std::function<Value()> section);
  static Value::Object collect();  // every registered section, by key

  // The text of the toast on screen, if any (set by the toast service).
  static void setToastReader(std::function<std::optional<std::string>()> reader);
  static std::optional<std::string> toastText();
};

}  // namespace gb
