#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace gb {

// The value of `key` in a file of key=value lines: blanks around key and value are ignored, lines
// starting with # or ! are comments, a repeated key keeps its last value. The empty text when
// the file or the key is missing; a file that exists but cannot be read throws gb::Error.
std::string readProperty(const std::filesystem::path& file, std::string_view key);

}  // namespace gb
