/*
 * Reduces a locale name to a language code of two or three letters, taken from the override while
 * one is set and otherwise from the environment. The override is stored already reduced, so
 * systemLanguage returns it unchanged. The mutex guards the override alone and is released before
 * the environment is read.
 */
#include "platform/device/Language.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace gb {
namespace {
std::mutex gMutex;
std::optional<std::string> gOverride;

std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}
}  // namespace

std::string Language::codeOf(std::string_view locale) {
  size_t end = locale.find_first_of("_.@-");
  std::string code(locale.substr(0, end));
  for (char& c : code) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return "en";
  }
  if (code.size() < 2 || code.size() > 3) return "en";  // also "c" and "posix"
  return code;
}

std::string Language::systemLanguage() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  std::string_view language = env("LANGUAGE");
  // "de:en" leaves "de"; without a colon find gives npos, and substr keeps the whole text.
  language = language.substr(0, language.find(':'));
  for (std::string_view v : {language, env("LC_ALL"), env("LC_MESSAGES"), env("LANG")})
    if (!v.empty()) return codeOf(v);
  return "en";
}

void Language::setOverride(std::string_view localeOrCode) {
  std::lock_guard lock(gMutex);
  gOverride = codeOf(localeOrCode);
}

void Language::clearOverride() {
  std::lock_guard lock(gMutex);
  gOverride.reset();
}

std::optional<std::string> Language::currentOverride() {
  std::lock_guard lock(gMutex);
  return gOverride;
}

}  // namespace gb
