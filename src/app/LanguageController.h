#pragma once
#include <array>
#include <string>
#include <vector>

namespace gb {

// One row of the translation table.
struct Trans {
  std::string code;               // the translation key
  std::array<std::string, 2> val;  // [0] Russian, [1] English
};

// The app's keyed texts in the device language: Russian on a Russian device, English elsewhere.
// The language is asked afresh at every lookup.
class LanguageController {
 public:
  // The text of key s (exact, case-sensitive); s itself when there is no such key.
  static std::string GetString(const std::string& s);

  static const std::vector<Trans>& translations();  // built at first use, never changed
};

}  // namespace gb
