#include <gtest/gtest.h>

#include "helpers/ScratchFolder.h"
#include "helpers/SceneFixture.h"
#include "platform/backend/Png.h"
#include "platform/device/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace gb {
namespace {

// A resource folder with a 4 × 2 picture (left column opaque red, the rest clear) and a border
// table, and sprites loaded from it.
class SpriteTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    RgbaImage img(4, 2);
    img.setPixel(0, 0, {255, 0, 0, 255});
    img.setPixel(0, 1, {255, 0, 0, 1});
    auto png = encodePng(img);
    folder.write("pictures/tile.png", std::string(png.begin(), png.end()));
    folder.write("pictures/broken.png", "not a picture");
    folder.write("sprites.json", R"({"pictures/tile": [1, 0, 1, 0]})");
    ResourceStore::setOverride(folder.path());
    Sprite::clearCache();
  }
  void TearDown() override {
    Sprite::clearCache();
    ResourceStore::setOverride(std::nullopt);
    SceneFixture::TearDown();
  }
  test::ScratchFolder folder;
};

TEST_F(SpriteTest, LoadsOnceByPathWithItsStoredBorder) {
  SpritePtr s = Sprite::load("pictures/tile");
  EXPECT_EQ(Sprite::load("pictures/tile"), s);
  EXPECT_EQ(s->size(), (Vec2{4, 2}));
  EXPECT_EQ(s->border(), (SpriteBorder{1, 0, 1, 0}));
  EXPECT_THROW(Sprite::load("pictures/missing"), Error);
  EXPECT_THROW(Sprite::load("pictures/broken"), Error);
}

TEST_F(SpriteTest, PreloadedPicturesAreWhatLoadGivesAndBrokenOnesFailThere) {
  std::vector<std::string> paths{"pictures/missing", "pictures/broken", "pictures/tile"};  // failures first
  auto tile = *ResourceStore::readBytes("pictures/tile");
  for (int i = 0; i < 12; ++i) {  // enough to be shared among threads
    folder.write("pictures/t" + std::to_string(i) + ".png", std::string(tile.begin(), tile.end()));
    paths.push_back("pictures/t" + std::to_string(i));
  }
  Sprite::preload(paths);
  for (int i = 0; i < 12; ++i) std::filesystem::remove(folder.path() / ("pictures/t" + std::to_string(i) + ".png"));
  std::filesystem::remove(folder.path() / "pictures/tile.png");

  SpritePtr s = Sprite::load("pictures/tile");  // from the cache: the file is gone
  EXPECT_EQ(s->border(), (SpriteBorder{1, 0, 1, 0}));
  EXPECT_EQ(s->pixel(1, 0), (Rgba8{255, 0, 0, 0}));  // prepared as load() prepares it
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Sprite::load("pictures/t" + std::to_string(i))->size(), (Vec2{4, 2}));
  EXPECT_THROW(Sprite::load("pictures/broken"), Error);
  EXPECT_THROW(Sprite::load("pictures/missing"), Error);
}

// The cache cleared while the decoders are busy: each of them ends after it has been taken and
// joined, and the next preload must start its own at once instead of waiting for them for ever.
TEST_F(SpriteTest, APreloadAfterTheCacheWasClearedMidDecodeStarts) {
  auto png = encodePng(RgbaImage(512, 512));
  std::vector<std::string> paths;
  for (int i = 0; i < 24; ++i) {
    folder.write("pictures/p" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    paths.push_back("pictures/p" + std::to_string(i));
  }
  for (int round = 0; round < 20; ++round) {
    Sprite::preload(paths);
    Sprite::clearCache();
  }
  Sprite::preload(paths);
  EXPECT_EQ(Sprite::load(paths.back())->size(), (Vec2{512, 512}));
}

// Decoding comes after the preload: a picture whose body is broken behind a whole header can
// only show clear then, and the log says which.
TEST_F(SpriteTest, APreloadedPictureThatFailsToDecodeShowsClearAndIsLogged) {
  auto png = *ResourceStore::readBytes("pictures/tile");
  for (size_t i = 41; i + 16 < png.size(); ++i) png[i] ^= 0x5a;  // the picture data, not the header or the end
  folder.write("pictures/damaged.png", std::string(png.begin(), png.end()));
  Log::clear();
  Sprite::preload({"pictures/damaged"});
  SpritePtr s = Sprite::load("pictures/damaged");
  EXPECT_EQ(s->size(), (Vec2{4, 2}));
  EXPECT_EQ(s->pixel(0, 1), (Rgba8{0, 0, 0, 0}));
  ASSERT_FALSE(Log::lines().empty());
  EXPECT_NE(Log::lines().back().find("pictures/damaged"), std::string::npos);
  Log::clear();
}

// Pictures that are each allowed may still not all fit in memory together.
TEST_F(SpriteTest, DecodedPicturesTogetherStayWithinTheirBound) {
  auto big = encodePng(RgbaImage(4096, 4096));  // 64 MB decoded, the most one picture may take
  const int fit = int(Sprite::kMaxDecodedPictureBytes / (uint64_t(4096) * 4096 * 4));
  for (int i = 0; i <= fit; ++i) folder.write("pictures/big" + std::to_string(i) + ".png", std::string(big.begin(), big.end()));
  for (int i = 0; i < fit; ++i) ASSERT_NO_THROW(Sprite::load("pictures/big" + std::to_string(i))) << i;
  try {
    Sprite::load("pictures/big" + std::to_string(fit));
    ADD_FAILURE() << "decoded past the bound";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("\"pictures/big" + std::to_string(fit) + "\" (4096 × 4096) would take"), std::string::npos) << e.what();
  }
  Sprite::clearCache();
  EXPECT_NO_THROW(Sprite::load("pictures/big" + std::to_string(fit))) << "a cleared cache frees its share";
}

TEST_F(SpriteTest, PixelsReadFromTheBottomLeftWhenReadable) {
  SpritePtr s = Sprite::load("pictures/tile");
  EXPECT_EQ(s->pixel(0, 1).a, 255);  // the file's top row is y 1
  EXPECT_EQ(s->pixel(0, 0).a, 1);
  EXPECT_EQ(s->pixel(3, 0).a, 0);
  EXPECT_THROW(s->pixel(4, 0), Error);
  EXPECT_THROW(s->pixel(0, -1), Error);

  SpritePtr locked = Sprite::load("pictures/tile", {std::nullopt, std::nullopt, false});
  EXPECT_EQ(locked->texture(), s->texture());  // one decoded texture for both
  EXPECT_THROW(locked->pixel(0, 0), TextureNotReadable);
  EXPECT_THROW(Sprite::load("pictures/tile", {SpriteRect{2, 0, 3, 2}, std::nullopt, true}), Error);
}

// Once drawn, a stored picture's pixels live in the renderer alone: hit testing still reads
// which show, and a colour read decodes the file again without keeping a second copy.
TEST_F(SpriteTest, ADrawnPictureStillAnswersHitTestsAndColourReads) {
  SpritePtr s = Sprite::load("pictures/tile");
  s->texture()->dropPixels();  // as a drawing backend does after its upload
  EXPECT_TRUE(s->shows(0, 0));  // alpha 1
  EXPECT_FALSE(s->shows(1, 0));
  EXPECT_THROW(s->shows(4, 0), Error);
  EXPECT_THROW(Sprite::load("pictures/tile", {std::nullopt, std::nullopt, false})->shows(0, 0), TextureNotReadable);
  EXPECT_EQ(s->pixel(1, 0), (Rgba8{255, 0, 0, 0}));  // prepared as at the first load
  EXPECT_TRUE(s->texture()->pixelsDropped());
}

// The cache outlives a change of the store's root (a new run in the same process): a picture
// made again from the store's file of that name then came back at another size, and clear.
TEST_F(SpriteTest, APictureIsMadeAgainFromTheFileItWasFirstReadFrom) {
  SpritePtr s = Sprite::load("pictures/tile");
  s->texture()->dropPixels();
  test::ScratchFolder other;
  auto png = encodePng(RgbaImage(9, 9));
  other.write("pictures/tile.png", std::string(png.begin(), png.end()));
  ResourceStore::setOverride(other.path());
  Log::clear();
  EXPECT_EQ(s->texture()->pixels().width(), 4);
  EXPECT_EQ(s->pixel(0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_TRUE(Log::lines().empty());
}

// Smooth scaling blends a visible pixel with its clear neighbours; clear black ones drew a dark
// fringe around every stretched edge.
TEST_F(SpriteTest, ClearPixelsTakeTheColourOfTheirVisibleNeighbours) {
  SpritePtr s = Sprite::load("pictures/tile");
  EXPECT_EQ(s->pixel(1, 0), (Rgba8{255, 0, 0, 0}));  // beside the red column, still clear
  EXPECT_EQ(s->pixel(3, 0), (Rgba8{0, 0, 0, 0}));    // no visible neighbour: left alone
}

TEST_F(SpriteTest, SceneFieldsTakeAPathOrAnAtlasObject) {
  auto s = SceneLoader::loadText(R"({"name": "s", "nodes": [
    {"name": "A", "components": [{"type": "Image", "sprite": "pictures/tile", "imageType": "Sliced"}]},
    {"name": "B", "components": [{"type": "Image",
      "sprite": {"path": "pictures/tile", "rect": [1, 0, 2, 2], "border": [0, 0, 0, 0], "readable": false}}]}]})",
                                 "s.json");
  Image* a = s->find("/A")->getComponent<Image>();
  Image* b = s->find("/B")->getComponent<Image>();
  EXPECT_EQ(a->imageType, ImageType::Sliced);
  EXPECT_EQ(b->sprite->rect(), (SpriteRect{1, 0, 2, 2}));
  EXPECT_FALSE(b->sprite->readable());
  b->setNativeSize();
  EXPECT_EQ(b->node().rect().sizeDelta, (Vec2{2, 2}));

  const FieldInfo* f = Image::staticType().field("sprite");
  EXPECT_EQ(f->save(static_cast<const void*>(static_cast<const Component*>(a))).asString(), "pictures/tile");

  auto bad = [](const std::string& sprite) {
    return [sprite] {
      SceneLoader::loadText(R"({"name": "s", "nodes": [{"name": "A", "components": [{"type": "Image", "sprite": )" +
                                sprite + "}]}]}",
                            "bad.json");
    };
  };
  EXPECT_THROW(bad(R"("pictures/missing")")(), Error);
  EXPECT_THROW(bad(R"({"path": "pictures/tile", "tint": 1})")(), Error);
  EXPECT_THROW(bad("3")(), Error);
}

}  // namespace
}  // namespace gb
