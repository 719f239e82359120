#include "platform/backend/App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/ScratchFolder.h"
#include "platform/backend/Png.h"
#include "platform/device/Language.h"
#include "platform/device/DataFolder.h"
#include "platform/runtime/Options.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Sprite.h"

namespace gb {
namespace {

// A test before it had cached the record button from a store of its own, since gone: the next
// run in the process drew that picture, could not make it again once uploaded, and its shaped
// button took no presses.
TEST(AppTest, ARunReadsItsPicturesFromTheStoreItIsGiven) {
  const std::filesystem::path data = std::filesystem::path(GB_BINARY_DIR) / "data";
  {
    test::ScratchFolder earlier;
    auto png = encodePng(RgbaImage(1, 1));
    earlier.write("pictures/record_up.png", std::string(png.begin(), png.end()));
    ResourceStore::setOverride(earlier.path());
    Sprite::clearCache();  // whatever an earlier test left
    ASSERT_EQ(Sprite::load("pictures/record_up")->size(), (Vec2{1, 1}));
  }
  test::ScratchFolder folder;
  auto [options, bad] = Options::parse({"--headless", "--data-dir", (folder / "data").string(), "--assets", data.string()});
  ASSERT_FALSE(bad) << *bad;
  {
    App app(options);
    auto size = pngSize(*ResourceStore::readBytes("pictures/record_up"));
    ASSERT_TRUE(size);
    EXPECT_EQ(Sprite::load("pictures/record_up")->size(), (Vec2{float(size->first), float(size->second)}));
  }
  // The run's store file goes with its folder: later tests in this process get their own.
  KeyValueStore::setCurrent(nullptr);
  DataFolder::setOverride(std::nullopt);
  Sprite::clearCache();
  ResourceStore::setOverride(std::nullopt);
}

// A run in Russian left its language to every later run in the process: the next test's save
// went to the album under its Russian name.
TEST(AppTest, ARunsLanguageEndsWithIt) {
  const std::filesystem::path data = std::filesystem::path(GB_BINARY_DIR) / "data";
  test::ScratchFolder folder;
  for (const char* before : {"", "en"}) {
    if (*before) Language::setOverride(before);
    else Language::clearOverride();
    auto [options, bad] = Options::parse(
        {"--headless", "--data-dir", (folder / "data").string(), "--assets", data.string(), "--lang", "ru"});
    ASSERT_FALSE(bad) << *bad;
    {
      App app(options);
      EXPECT_EQ(Language::systemLanguage(), "ru");
    }
    EXPECT_EQ(Language::currentOverride().value_or(""), before);
  }
  Language::clearOverride();
  KeyValueStore::setCurrent(nullptr);
  DataFolder::setOverride(std::nullopt);
  Sprite::clearCache();
  ResourceStore::setOverride(std::nullopt);
}

}  // namespace
}  // namespace gb
