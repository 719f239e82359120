/*
 * Runs the static resource lookup against a scratch folder that SetUp fills and installs as the
 * override root; TearDown takes the override away again. The override and the language outlast a
 * single test object, so a case that changes one has to put it back or the change reaches the
 * cases run after it. The log serves as a second result beside the returned value: a plain miss
 * leaves it empty, while a refused path adds one line.
 */
#include "platform/store/ResourceStore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/ScratchFolder.h"
#include "platform/device/Language.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

class ResourceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
    dir.write("sound/click.wav", "RIFF-click");
    dir.write("pictures/person.png", "PNG-person");
    dir.write("Arial.ttf", "font");
    dir.write("scene/main.json", "{}");
    // "both" and "both.wav" lie side by side so that a lookup of "both" has two candidates and
    // shows which one wins.
    dir.write("both", "exact");
    dir.write("both.wav", "extension");
    // A directory whose name ends in a sound's extension: a lookup of "folder" matches it by name
    // and must still come back empty.
    std::filesystem::create_directories(dir / "folder.wav");
    ResourceStore::setOverride(dir.path());
  }
  void TearDown() override {
    ResourceStore::setOverride(std::nullopt);
    Log::setEcho(true);
  }
  std::string read(std::string_view path) {
    auto b = ResourceStore::readBytes(path);
    return b ? std::string(b->begin(), b->end()) : "<none>";
  }
  test::ScratchFolder dir;
};

TEST_F(ResourceStoreTest, FindsByPathWithoutExtension) {
  EXPECT_EQ(read("sound/click"), "RIFF-click");
  EXPECT_EQ(read("pictures/person"), "PNG-person");
  EXPECT_EQ(read("Arial.ttf"), "font");
  EXPECT_EQ(read("scene/main"), "{}");
  EXPECT_EQ(read("both"), "exact");  // the exact path comes first
  EXPECT_EQ(ResourceStore::find("sound/click"), dir / "sound/click.wav");
  EXPECT_TRUE(Log::lines().empty());
}

TEST_F(ResourceStoreTest, TheDevicesLanguageComesFirst) {
  dir.write("sound/ru/click.wav", "RIFF-click-ru");
  dir.write("sound/ru/only-ru.wav", "RIFF-only-ru");
  dir.write("ru/Arial.ttf", "font-ru");
  struct Case {
    const char* language;
    const char* path;
    const char* want;
  };
  // The language folder sits in the file's own folder: "sound/click" tries sound/ru/click.wav,
  // while "Arial.ttf" at the root tries ru/Arial.ttf. "ru_RU.UTF-8" counts as "ru", and what is
  // stored for ru alone is not offered to en.
  for (const Case& c : {Case{"ru_RU.UTF-8", "sound/click", "RIFF-click-ru"}, Case{"ru", "Arial.ttf", "font-ru"},
                        Case{"ru", "pictures/person", "PNG-person"},  // nothing in Russian: the plain one
                        Case{"en", "sound/click", "RIFF-click"}, Case{"de", "sound/click", "RIFF-click"},
                        Case{"en", "sound/only-ru", "<none>"}}) {
    SCOPED_TRACE(std::string(c.language) + " " + c.path);
    Language::setOverride(c.language);
    EXPECT_EQ(read(c.path), c.want);
  }
  Language::clearOverride();
}

TEST_F(ResourceStoreTest, NothingStoredIsNoResourceAndEscapesAreRefused) {
  EXPECT_EQ(read("sound/missing"), "<none>");
  EXPECT_EQ(read("folder"), "<none>");  // a folder is not a resource
  EXPECT_TRUE(Log::lines().empty());
  for (const char* bad : {"../outside", "sound/../../outside", "/etc/passwd", ""}) {
    SCOPED_TRACE(bad);
    Log::clear();
    EXPECT_FALSE(ResourceStore::find(bad));
    EXPECT_EQ(Log::lines().size(), 1u);
  }
}

TEST_F(ResourceStoreTest, ListsAFolderAsFindTakesItsFiles) {
  dir.write("listed/a.png", "");
  dir.write("listed/a.wav", "");  // one resource path for both
  dir.write("listed/plain", "");
  dir.write("listed/notes.txt", "");  // find() would never take it
  dir.write("listed/deeper/b.png", "");
  EXPECT_EQ(ResourceStore::list("listed"), (std::vector<std::string>{"listed/a", "listed/plain"}));
  EXPECT_TRUE(ResourceStore::list("nothing-here").empty());
  EXPECT_TRUE(ResourceStore::list("../listed").empty());
}

// Folders are listed once and the listings kept: a file written since is found all the same, and
// a new store (another override) is listed anew, without the old store's files.
TEST_F(ResourceStoreTest, FilesWrittenAfterTheirFolderWasListedAreFound) {
  // This miss has a purpose: it makes the store list "sound" before later.wav exists, so the read
  // below has to get past a kept listing.
  ASSERT_FALSE(ResourceStore::find("sound/later"));
  dir.write("sound/later.wav", "RIFF-later");
  EXPECT_EQ(read("sound/later"), "RIFF-later");
  auto listed = ResourceStore::list("sound");  // the program's own store is searched too
  EXPECT_NE(std::find(listed.begin(), listed.end(), "sound/later"), listed.end());
  test::ScratchFolder other;
  other.write("sound/other.wav", "RIFF-other");
  ResourceStore::setOverride(other.path());
  EXPECT_EQ(read("sound/other"), "RIFF-other");
  EXPECT_EQ(read("both"), "<none>");
}

TEST_F(ResourceStoreTest, SearchesOverrideThenProgramFolderThenInstalledTreeThenInstallFolder) {
  auto roots = ResourceStore::roots();
  ASSERT_EQ(roots.size(), 4u);
  EXPECT_EQ(roots[0], dir.path());
  // With this root at /opt/x/bin/data, two parent steps lead to /opt/x, so the next root is
  // /opt/x/share/glimmerbox.
  EXPECT_EQ(roots[1].filename(), "data");
  // A tree installed under any prefix: <prefix>/bin/glimmerbox reads <prefix>/share/glimmerbox.
  EXPECT_EQ(roots[2], (roots[1].parent_path().parent_path() / "share/glimmerbox").lexically_normal());
  EXPECT_EQ(roots[3], std::filesystem::path(GB_DATA_INSTALL_DIR));
  ResourceStore::setOverride(std::nullopt);
  EXPECT_EQ(ResourceStore::roots().size(), 3u);
}

}  // namespace
}  // namespace gb
