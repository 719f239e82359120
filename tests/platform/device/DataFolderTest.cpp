/*
 * Exercises the data folder on a real file system: how its path is chosen from override and
 * environment, how a file is replaced atomically, and how the remains of interrupted writes are
 * cleared. Every test works inside its own scratch folder, so folder entries can be counted
 * exactly to prove that no temporary file was left. The override is shared static state, which the
 * fixture drops after each test.
 */
#include "platform/device/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "helpers/ScratchFolder.h"
#include "platform/Error.h"

namespace gb {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;
namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  void TearDown() override { DataFolder::setOverride(std::nullopt); }
  ScratchFolder dir;
};

TEST_F(DataFolderTest, ChoosesOverrideThenAbsoluteXdgThenHome) {
  // HOME points into the scratch folder, so the fallback cases create their folders there and not
  // in the user's real home.
  ScopedEnv home("HOME", dir.path().string());
  struct Case {
    std::optional<std::string> xdg;
    fs::path expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset. Joined blindly, the empty one would give a
  // path under "/", and the relative one would depend on the working directory.
  for (const Case& c : {Case{(dir / "xdg").string(), dir / "xdg" / "glimmerbox"},
                        Case{"", dir / ".local/share/glimmerbox"},  // never the file system root
                        Case{"relative/xdg", dir / ".local/share/glimmerbox"},
                        Case{std::nullopt, dir / ".local/share/glimmerbox"}}) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    fs::path p = DataFolder::path();
    EXPECT_EQ(p, c.expected);
    struct stat st {};
    // path() also creates the folder, open to its owner only.
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // XDG_DATA_HOME is out of scope here but HOME is still set, so the override is shown to win over
  // the fallback.
  DataFolder::setOverride(dir / "flag");
  EXPECT_EQ(DataFolder::path(), dir / "flag");
}

TEST_F(DataFolderTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  fs::path f = dir / "shared.png";
  // The long content comes first: writing three bytes over it in place would leave 9,997 old ones
  // behind.
  DataFolder::writeFileAtomic(f, std::string(10000, 'a'));
  DataFolder::writeFileAtomic(f, std::string_view("new"));
  auto bytes = DataFolder::readFile(f);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new");
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(DataFolder::readFile(dir / "absent"));
}

TEST_F(DataFolderTest, FailedAtomicWriteThrowsWithPathAndKeepsTheOldFile) {
  fs::path missing = dir / "no-such-folder" / "x.json";
  try {
    DataFolder::writeFileAtomic(missing, std::string_view("{}"));
    FAIL() << "wrote into a folder that does not exist";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  // A target that is a non-empty folder cannot be replaced; the temporary must not stay behind.
  fs::path target = dir / "busy";
  // The folder has to hold something, because a rename may be able to replace an empty one.
  fs::create_directories(target / "inside");
  EXPECT_THROW(DataFolder::writeFileAtomic(target, std::string_view("x")), Error);
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
}


// What a write killed between its temporary file and the rename leaves: gone once it is old
// enough that no live write can own it; nothing else in the folder is touched.
TEST_F(DataFolderTest, LeftoversOfInterruptedWritesGoOnceTheyAreAMinuteOld) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  struct Case {
    const char* name;
    bool stale;
    bool removed;
  };
  // A leftover has a leading dot, ".tmp-" and exactly six characters after it. The last two rows
  // each miss one part: no leading dot, then seven characters.
  const Case cases[] = {
      {".settings.db.tmp-Ab3dE9", true, true},
      {".img_1.png.tmp-zzzzzz", true, true},
      {".settings.db.tmp-Xy7pQ2", false, false},  // a write of another copy, under way
      {"settings.db", true, false},
      {".hidden", true, false},
      {"a.tmp-123456", true, false},
      {".x.tmp-1234567", true, false},
  };
  for (auto& c : cases) {
    auto p = dir.write(c.name, "bytes");
    // Files not marked stale keep the time of their creation just now, well under the minute.
    if (c.stale) fs::last_write_time(p, old);
  }
  EXPECT_EQ(DataFolder::removeLeftovers(dir.path()), 2);
  for (auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_EQ(DataFolder::removeLeftovers(dir / "missing"), 0);
}

}  // namespace
}  // namespace gb
