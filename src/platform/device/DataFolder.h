#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace gb {

// The app's persistent data folder and safe whole-file writes into it.
// The folder is the --data-dir override when given, else $XDG_DATA_HOME/glimmerbox (only when
// that is set, non-empty and absolute), else $HOME/.local/share/glimmerbox. It is created with
// mode 0700 at first use.
class DataFolder {
 public:
  static std::filesystem::path path();  // throws gb::Error when no folder can be found or made
  static void setOverride(std::optional<std::filesystem::path> folder);
  static std::filesystem::path resolve();  // the folder that path() would use, without creating it

  // Replaces the file in one step (mode 0600): a crash leaves the old or the new content, never a
  // mix. Writes a temporary file beside the target, fsyncs it, renames it over the target and
  // fsyncs the folder. Throws gb::Error naming the path and the reason.
  static void writeFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes);
  static void writeFileAtomic(const std::filesystem::path& file, std::string_view text);
  // The same with the content in parts, written one after the other: no copy of the whole.
  static void writeFileAtomic(const std::filesystem::path& file, std::span<const std::span<const uint8_t>> parts);

  // Makes the folder's entries durable (a new or renamed file in it); throws gb::Error.
  static void syncFolder(const std::filesystem::path& folder);

  // The hidden temporary file of a writeFileAtomic: "." NAME ".tmp-XXXXXX".
  static bool isLeftover(std::string_view fileName);
  // Removes what interrupted writes left in the folder (files `isLeftover` accepts) once they
  // are a minute old: another copy of the app may be writing one now. Errors are logged; a
  // missing folder has none. Returns how many went.
  static int removeLeftovers(const std::filesystem::path& folder,
                             bool (*isLeftover)(std::string_view fileName) = &DataFolder::isLeftover);

  // The whole file; nullopt when it does not exist. Throws gb::Error when it exists but cannot be read.
  static std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& file);
};

}  // namespace gb
