/*
 * Picks the folder by trying the environment, then the user-dirs.dirs file, then Pictures under
 * the home folder. A configured value goes through expand, and a nullopt from it moves the search
 * on to the next source instead of failing. The environment comes in as a function, so the same
 * search runs on any set of variables.
 */
#include "platform/java/PicturesFolder.h"

#include <cstdlib>
#include <fstream>

#include "platform/Error.h"

namespace gb {
namespace fs = std::filesystem;
namespace {

// An empty variable counts as unset, which also lets the callers use front() on the value.
std::optional<std::string> nonEmpty(const EnvironmentLookup& env, const char* name) {
  auto v = env(name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// "/home/u/" normalizes with an empty file name, and its parent is "/home/u"; without this step
// the two spellings would compare unequal in expand. The root has no file name either and stays as
// it is.
fs::path normalFolder(const std::string& path) {
  fs::path folder = fs::path(path).lexically_normal();
  if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
  return folder;
}

// A configured value as a folder, or nullopt when it names no folder of its own.
std::optional<fs::path> expand(std::string value, const std::optional<std::string>& home) {
  // With home "/home/u", both "$HOME/Pics" and "Pics" become "/home/u/Pics".
  if (value.rfind("$HOME", 0) == 0 || (!value.empty() && value.front() != '/')) {
    if (!home) return std::nullopt;
    value = value.front() == '$' ? *home + value.substr(5) : *home + "/" + value;
  }
  if (value.empty()) return std::nullopt;
  fs::path folder = normalFolder(value);
  if (home && folder == normalFolder(*home)) return std::nullopt;
  return folder;
}

// A file that cannot be opened gives nullopt, as the loop never runs. A later assignment replaces
// an earlier one.
std::optional<std::string> fromUserDirs(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string_view text(line);
    text.remove_prefix(start);
    if (text.substr(0, kKey.size()) != kKey) continue;
    text.remove_prefix(kKey.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    found = std::string(text);
  }
  return found;
}

}  // namespace

fs::path picturesFolder(const EnvironmentLookup& env) {
  auto home = nonEmpty(env, "HOME");
  if (auto v = nonEmpty(env, "XDG_PICTURES_DIR"))
    if (auto folder = expand(*v, home)) return *folder;
  std::optional<fs::path> config;
  // A relative XDG_CONFIG_HOME is passed over in favour of .config under home.
  if (auto c = nonEmpty(env, "XDG_CONFIG_HOME"); c && c->front() == '/')
    config = fs::path(*c);
  else if (home)
    config = fs::path(*home) / ".config";
  if (config)
    if (auto v = fromUserDirs(*config / "user-dirs.dirs"))
      if (auto folder = expand(*v, home)) return *folder;
  if (!home) throw Error("no pictures folder: neither XDG_PICTURES_DIR nor HOME is set");
  return fs::path(*home) / "Pictures";
}

fs::path picturesFolder() {
  return picturesFolder([](const char* name) -> std::optional<std::string> {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
  });
}

}  // namespace gb
