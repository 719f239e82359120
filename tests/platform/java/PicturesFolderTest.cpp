/*
 * Checks how the pictures folder is chosen from an environment lookup passed in by the caller and
 * from the user-dirs file below the home it names. The tests supply both, so the machine's real
 * settings play no part.
 */
#include <gtest/gtest.h>

#include <map>

#include "helpers/ScratchFolder.h"
#include "platform/Error.h"
#include "platform/java/PicturesFolder.h"

namespace gb {
namespace {

TEST(PicturesFolderTest, TheXdgSettingWinsThenUserDirsThenHome) {
  test::ScratchFolder scratch;
  std::string home = scratch.path().string();
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string userDirs;  // written to $HOME/.config/user-dirs.dirs when not empty
    std::string expected;
  };
  // Paths come back without a trailing slash. An entry that names the home folder itself counts as
  // no setting, so "$HOME/" leads to the Pictures folder inside it.
  std::vector<Case> cases = {
      {"variable", {{"HOME", home}, {"XDG_PICTURES_DIR", "/media/pics/"}}, "", "/media/pics"},
      {"user-dirs with $HOME",
       {{"HOME", home}},
       "# made by xdg\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home + "/Bilder"},
      {"user-dirs absolute", {{"HOME", home}}, "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"user-dirs set to home itself", {{"HOME", home}}, "XDG_PICTURES_DIR=\"$HOME/\"\n", home + "/Pictures"},
      {"empty variable", {{"HOME", home}, {"XDG_PICTURES_DIR", ""}}, "", home + "/Pictures"},
      {"nothing set", {{"HOME", home}}, "", home + "/Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one home, so a user-dirs file left by the case before would decide this one
    // too.
    std::filesystem::remove_all(scratch / ".config");
    if (!c.userDirs.empty()) scratch.write(".config/user-dirs.dirs", c.userDirs);
    // Tells an unset variable (nullopt) from one set to nothing; the "empty variable" case expects
    // the same fallback for both.
    auto env = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(picturesFolder(env), std::filesystem::path(c.expected));
  }
}

TEST(PicturesFolderTest, NoHomeAndNoSettingIsAnError) {
  EXPECT_THROW(picturesFolder([](const char*) { return std::optional<std::string>(); }), Error);
}

}  // namespace
}  // namespace gb
