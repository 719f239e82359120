/*
 * Makes java.io.File paths absolute and converts between absolute paths and file: URIs. All of it
 * works byte by byte on ASCII ranges, so UTF-8 text needs no decoding. As '%' itself is escaped,
 * pathOfFileUri gives back what fileUriOf was given for a path that starts with '/'.
 */
#include "platform/java/FileUri.h"

#include <filesystem>

namespace gb {
namespace {

bool keptAsIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-!.~'()*/").find(char(c)) != std::string_view::npos;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string javaAbsolutePath(std::string_view path) {
  std::string out;
  for (char c : path)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  // The size test keeps the root folder "/" from becoming empty.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  if (!out.empty() && out.front() == '/') return out;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::current_path(ec);
  // With no readable working folder the result still has to be absolute, so it hangs from the
  // root.
  if (ec || base.empty()) base = "/";
  return out.empty() ? base.string() : (base / out).string();
}

std::string fileUriOf(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15: 0xC3 becomes "%C3".
  for (unsigned char c : absolutePath) {
    if (keptAsIs(c))
      out += char(c);
    else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> pathOfFileUri(std::string_view uri) {
  constexpr std::string_view kPrefix = "file://";
  if (uri.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  uri.remove_prefix(kPrefix.size());
  if (uri.empty() || uri.front() != '/') return std::nullopt;
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      out += uri[i];
      continue;
    }
    // Both digits must exist: in "/a%4" i is 2 and the size 4, so it is refused.
    if (i + 2 >= uri.size()) return std::nullopt;
    int hi = hexValue(uri[i + 1]), lo = hexValue(uri[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace gb
