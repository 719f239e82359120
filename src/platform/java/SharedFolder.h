#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace gb {

// The folder of files handed to other apps (the one the FileProvider serves), in the data
// folder. Its files are temporary: another app reads one soon after the share, so only the
// newest few are kept.
class SharedFolder {
 public:
  static std::filesystem::path path();  // made when missing; throws gb::Error
  // `stem` + `ext`, or with " (2)", " (3)", ... before `ext`: a name that no earlier call of
  // this run (of this scene) has given. Throws gb::Error when every number is taken.
  static std::filesystem::path newFile(std::string_view stem, std::string_view ext);
  // Keeps the kKept newest files; removes older ones and what interrupted writes left behind.
  // Failures are logged: a leftover file never stops a share.
  static void prune();

  static constexpr size_t kKept = 5;
};

}  // namespace gb
