/*
 * Checks how a page address becomes one that can be opened: a relative path turns into a file
 * address inside the resource folder, with the copy for the device language preferred, while a web
 * address passes through unchanged.
 */
#include "app/LocalPage.h"

#include <gtest/gtest.h>

#include "helpers/ScratchFolder.h"
#include "platform/device/Language.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

class LocalPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name contains a space on purpose, so the expected address has to carry it as %20.
    folder.write("my data/policy/privacy.html", "en");
    folder.write("my data/policy/privacy.ru.html", "ru");
    folder.write("my data/only.html", "en");
    ResourceStore::setOverride(folder / "my data");
  }
  void TearDown() override {
    ResourceStore::setOverride(std::nullopt);
    Language::setOverride("");
  }
  std::string file(const std::string& rel) {
    return "file://" + std::filesystem::absolute(folder.path()).string() + "/my%20data/" + rel;
  }
  test::ScratchFolder folder;
};

TEST_F(LocalPageTest, OwnPagesOpenFromTheInstalledCopyInTheDeviceLanguage) {
  // An empty optional in want means that no page was found, in the device language or in the plain
  // form.
  struct Case {
    const char* lang;
    std::string address;
    std::optional<std::string> want;
  } cases[] = {
      {"en", "policy/privacy.html", file("policy/privacy.html")},
      {"ru", "policy/privacy.html", file("policy/privacy.ru.html")},
      {"ru", "only.html", file("only.html")},  // no Russian copy: the page there is
      {"ru", "https://example.org/privacy", "https://example.org/privacy"},
      {"en", "", ""},
      {"en", "policy/missing.html", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.address);
    Language::setOverride(c.lang);
    EXPECT_EQ(localPageAddress(c.address), c.want);
  }
}

}  // namespace
}  // namespace gb
