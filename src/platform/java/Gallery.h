#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace gb {

// The app's album in the user's pictures folder. Every stored picture becomes a new file;
// nothing already in the folder is ever replaced.
class Gallery {
 public:
  explicit Gallery(std::filesystem::path folder);  // made at the first store

  // Writes the bytes in one step under a file name made from the title: "x.png", else
  // "x (2).png", "x (3).png", ... Returns the new file's path; throws gb::Error naming the
  // folder and the reason.
  std::filesystem::path store(std::string_view title, std::span<const uint8_t> png);

  // A file name that stays inside the folder: control characters and path separators dropped,
  // runs of dots made one, no leading dot or blank, ".png" added when missing, at most 200
  // bytes; "image.png" when nothing is left.
  static std::string fileNameFor(std::string_view title);
  // The hidden file a store writes before it names the picture: ".incoming-XXXXXX".
  static bool isLeftover(std::string_view fileName);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace gb
