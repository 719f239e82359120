#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gb {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The user's pictures folder: $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of user-dirs.dirs (in
// $XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. "$HOME" in a value and relative values are
// taken from the home folder; a value that is the home folder itself is ignored, as xdg-user-dirs
// means it. Throws gb::Error when nothing is set and there is no $HOME.
std::filesystem::path picturesFolder(const EnvironmentLookup& env);
std::filesystem::path picturesFolder();  // from the process environment

}  // namespace gb
