/*
 * Tells the app's own pages from outside addresses, looks for the Russian copy before the plain
 * one, and writes the file found as an absolute, percent-encoded address.
 */
#include "app/LocalPage.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/device/Language.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

bool hasScheme(const std::string& address) {
  size_t colon = address.find(':');
  // The colon must come before the first slash: "mailto:x" has a scheme, "a/b:c" has none. Without
  // a slash, find returns npos, which is larger than the colon's position.
  return colon != std::string::npos && address.find('/') > colon;
}

// Every byte but letters, digits, "/", "-", ".", "_" and "~" goes as %XX.
std::string fileAddress(const std::filesystem::path& file) {
  std::string out = "file://";
  // Unsigned, because isalnum is undefined for negative values; a space becomes "%20".
  for (unsigned char c : std::filesystem::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> localPageAddress(const std::string& address) {
  if (address.empty() || hasScheme(address)) return address;
  std::filesystem::path page(address);
  if (Language::isRussian()) {
    std::filesystem::path ru = page;
    ru.replace_extension(".ru" + page.extension().string());
    if (auto found = ResourceStore::find(ru.string())) return fileAddress(*found);
  }
  if (auto found = ResourceStore::find(address)) return fileAddress(*found);
  return std::nullopt;
}

}  // namespace gb
