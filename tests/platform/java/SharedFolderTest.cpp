/*
 * Checks how the shared folder names new files and which files its pruning leaves. The fixture
 * points the process-wide data folder at a scratch folder, and undoes this after each test so that
 * later tests do not inherit it.
 */
#include "platform/java/SharedFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "helpers/ScratchFolder.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFolder::setOverride(dir.path());
    Log::setEcho(false);
  }
  void TearDown() override {
    DataFolder::setOverride(std::nullopt);
    Log::setEcho(true);
  }
  test::ScratchFolder dir;
};

// Two shares named alike, the first still being written, must not end up in one file.
TEST_F(SharedFolderTest, NamesNeverCollideWithinARunEvenBeforeTheFileIsWritten) {
  // Nothing is written between the calls, so a look at the disk alone could not tell these names
  // apart.
  fs::path a = SharedFolder::newFile("img_5", ".png");
  fs::path b = SharedFolder::newFile("img_5", ".png");
  fs::path c = SharedFolder::newFile("img_5", ".png");
  EXPECT_EQ(a, SharedFolder::path() / "img_5.png");
  EXPECT_EQ(b, SharedFolder::path() / "img_5 (2).png");
  EXPECT_EQ(c, SharedFolder::path() / "img_5 (3).png");
}

TEST_F(SharedFolderTest, PruningKeepsTheNewestFewAndWhatNoOldWriteLeft) {
  const auto now = fs::file_time_type::clock::now();
  const int made = int(SharedFolder::kKept) + 4;
  for (int i = 0; i < made; ++i) {
    auto p = dir.write("shared/img_" + std::to_string(i) + ".png", "picture");
    // Write times are set by hand, a minute apart, because files written in one quick loop could
    // share a time and leave their order open.
    fs::last_write_time(p, now - std::chrono::minutes(made - i));  // img_0 the oldest
  }
  // An unfinished write this old must go too, and must not turn up among the kept files.
  auto left = dir.write("shared/.img_9.png.tmp-AbCdEf", "half");
  fs::last_write_time(left, now - std::chrono::hours(1));
  SharedFolder::prune();
  std::set<std::string> kept;
  for (auto& e : fs::directory_iterator(SharedFolder::path())) kept.insert(e.path().filename().string());
  std::set<std::string> newest;
  // Four files more than the limit were made, so img_0 to img_3 go and the names from img_4 on
  // stay.
  for (int i = made - int(SharedFolder::kKept); i < made; ++i) newest.insert("img_" + std::to_string(i) + ".png");
  EXPECT_EQ(kept, newest);
}

}  // namespace
}  // namespace gb
