/*
 * Finds one key by scanning the whole file, trimming each line and splitting it at the first "=".
 */
#include "platform/java/PropertiesFile.h"

#include <fstream>

#include "platform/Error.h"

namespace gb {
namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view kBlank = " \t\r\f";
  size_t begin = s.find_first_not_of(kBlank);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kBlank) - begin + 1);
}

}  // namespace

std::string readProperty(const std::filesystem::path& file, std::string_view key) {
  std::error_code ec;
  // With ec this call does not throw; a failed check reads as a missing file.
  if (!std::filesystem::exists(file, ec)) return {};
  std::ifstream in(file);
  if (!in) throw Error("cannot read " + file.string());
  std::string line, value;
  while (std::getline(in, line)) {
    std::string_view text = trim(line);
    if (text.empty() || text.front() == '#' || text.front() == '!') continue;
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(text.substr(0, eq)) == key) value = trim(text.substr(eq + 1));  // the last one wins, as in Java
  }
  // getline stops alike at the end and on a read error; bad() tells them apart.
  if (in.bad()) throw Error("cannot read " + file.string());
  return value;
}

}  // namespace gb
