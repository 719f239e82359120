#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gb {

// The device's system language as a lower-case code ("ru", "en", ...). Read afresh at every call
// from LANGUAGE (first entry of its ':' list), LC_ALL, LC_MESSAGES and LANG, the first non-empty
// one winning; "C", "POSIX" and nothing at all count as "en". An override (the --lang flag,
// tests, scripts) takes precedence while set.
class Language {
 public:
  static std::string systemLanguage();
  static bool isRussian() { return systemLanguage() == "ru"; }

  static void setOverride(std::string_view localeOrCode);  // "ru", "de_DE.UTF-8", ...
  static void clearOverride();
  static std::optional<std::string> currentOverride();  // nullopt when none is set

  static std::string codeOf(std::string_view locale);  // "ru_RU.UTF-8" -> "ru"; junk -> "en"
};

}  // namespace gb
