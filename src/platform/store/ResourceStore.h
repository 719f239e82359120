#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// The read-only assets that ship with the app, found by path without extension: "sound/click"
// is sound/click.wav, "pictures/person" is pictures/person.png, "Arial.ttf" is itself. For each
// search root in turn (the --assets override, <program folder>/data, <program folder>/../share/
// glimmerbox, the configured install folder unless it is that one) the exact path is tried, then
// with .wav, .png, .json and .ttf. Like a phone's resources, a file for the device's language
// comes first: in Russian "sound/click" is sound/ru/click.wav when a root holds it, else
// sound/click.wav. Nothing stored gives nullopt; the caller decides what that means. Absolute
// paths and ".." components are refused with a log line. Each folder of the store is listed once,
// when first searched, and the listing kept until setOverride(); a path that no listing holds is
// looked for on disk before it counts as missing, so a file added since is found all the same.
class ResourceStore {
 public:
  static std::optional<std::filesystem::path> find(std::string_view path);
  static std::optional<std::vector<uint8_t>> readBytes(
      std::string_view path);  // also nullopt when unreadable (logged)
  static std::optional<std::vector<uint8_t>> readFile(
      const std::filesystem::path& file);  // a file find() gave; nullopt when unreadable (logged)
  // The resource paths of the files in a folder of the store ("pictures" gives "pictures/logo",
  // ...) as find() takes them, over every root, each path once, sorted; subfolders are skipped.
  static std::vector<std::string> list(std::string_view folder);

  static void setOverride(std::optional<std::filesystem::path> root);
  static std::vector<std::filesystem::path> roots();  // in search order
};

}  // namespace gb
