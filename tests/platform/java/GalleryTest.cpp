/*
 * Checks how the gallery turns a title into a file name and stores the bytes in its folder. The
 * title is reduced to one plain name ending in .png, then a number is added if that name is taken.
 * Files already there are kept, while old temporary files are cleared away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "helpers/ScratchFolder.h"
#include "platform/Error.h"
#include "platform/java/Gallery.h"

namespace gb {
namespace {

TEST(GalleryTest, FileNamesFromTitlesNeverLeaveTheFolder) {
  struct Case {
    std::string title;
    std::string name;
  };
  // Separators, control characters and leading dots go, and a run of dots shrinks: a/../b becomes
  // a.b.png. A title with nothing left falls back to image.png.
  for (const Case& c : std::vector<Case>{
           {"img_2024-05-01 12:30:00.png", "img_2024-05-01 12:30:00.png"},
           {"../../.bashrc", "bashrc.png"},
           {"/etc/passwd", "etcpasswd.png"},
           {"..\\..\\x.png", "x.png"},
           {"a/../b", "a.b.png"},
           {"bad\x01name\n.png", "badname.png"},
           {"photo.PNG", "photo.png"},
           {"  ..  ", "image.png"},
           {"", "image.png"},
           {"..", "image.png"},
           {"/", "image.png"},
       }) {
    SCOPED_TRACE(c.title);
    std::string name = Gallery::fileNameFor(c.title);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
  }
}

TEST(GalleryTest, ALongTitleIsCutWithoutSplittingACharacter) {
  std::string title;
  // The letter takes two bytes, so the title is 600 bytes long and has to be cut to fit 200,
  // extension included.
  for (int i = 0; i < 300; ++i) title += "ё";
  std::string name = Gallery::fileNameFor(title);
  EXPECT_LE(name.size(), 200u);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  std::string stem = name.substr(0, name.size() - 4);
  EXPECT_EQ(stem.size() % 2, 0u);  // whole two-byte letters only
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GalleryTest, StoringNeverReplacesAFileAndLeavesNoTemporaryBehind) {
  test::ScratchFolder scratch;
  auto folder = scratch / "Pictures/Glimmerbox";
  scratch.write("Pictures/Glimmerbox/shot.png", "the user's own");
  Gallery gallery(folder);
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };

  auto a = gallery.store("shot.png", bytes("first"));
  // This title reduces to shot.png as well. That name and shot (2).png are taken by now, so it
  // gets number 3, inside the folder.
  auto b = gallery.store("../shot", bytes("second"));
  EXPECT_EQ(a, folder / "shot (2).png");
  EXPECT_EQ(b, folder / "shot (3).png");
  EXPECT_EQ(readAll(folder / "shot.png"), "the user's own");
  EXPECT_EQ(readAll(a), "first");
  EXPECT_EQ(readAll(b), "second");
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    // Temporary files have names that begin with a dot, so a leading dot here would be one left
    // behind.
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 3u);
  EXPECT_FALSE(std::filesystem::exists(scratch / "Pictures/shot.png"));
}

TEST(GalleryTest, AFolderThatCannotBeMadeFailsWithItsPath) {
  test::ScratchFolder scratch;
  // A plain file holds the parent's name, so the folder cannot be created beneath it.
  scratch.write("Pictures", "a file where the folder should be");
  Gallery gallery(scratch / "Pictures/Glimmerbox");
  try {
    gallery.store("x.png", std::vector<uint8_t>{1, 2, 3});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Pictures/Glimmerbox"), std::string::npos) << e.what();
  }
}


TEST(GalleryTest, AKilledSaveLeavesNothingThatOutlivesTheNextRun) {
  test::ScratchFolder scratch;
  auto folder = scratch / "Pictures/Glimmerbox";
  auto left = scratch.write("Pictures/Glimmerbox/.incoming-Qw3rTy", "half a picture");
  // The leftover is dated back an hour, so it counts as old when the next save runs.
  std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  Gallery(folder).store("shot", std::vector<uint8_t>{1, 2, 3});
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(folder / "shot.png"));
}

}  // namespace
}  // namespace gb
