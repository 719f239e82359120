#include "platform/ui/Texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// Workers and the main loop may ask for the same picture at once: it is decoded once, and every
// one of them gets it only when it is whole.
TEST(TextureTest, DeferredPixelsAreMadeOnceForEveryoneWhoAsks) {
  std::atomic<int> made{0};
  auto pixels = std::make_shared<DeferredPixels>([&] {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // long enough for the others to wait
    RgbaImage img(3, 2);
    img.setPixel(2, 1, {1, 2, 3, 4});
    return img;
  });
  Texture texture(3, 2, pixels, "pictures/slow");
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back([&] { pixels->run(); });
  EXPECT_EQ(texture.pixels().pixel(2, 1), (Rgba8{1, 2, 3, 4}));
  for (auto& w : workers) w.join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(texture.pixels().pixel(2, 1), (Rgba8{1, 2, 3, 4}));  // kept after the first look
}

// A picture whose screen is far off: postponed, a worker does not make it, and pixels made but
// not used go (made again when wanted); ahead() gives its job back to a worker. Pixels a worker
// is making when it is postponed go once made, and a look then makes them as any look does.
TEST(TextureTest, PostponedPixelsAreNotMadeAheadNorKeptUntilWanted) {
  std::atomic<int> made{0};
  auto make = [&] {
    ++made;
    RgbaImage img(2, 1);
    img.setPixel(1, 0, {9, 8, 7, 6});
    return img;
  };
  auto pixels = std::make_shared<DeferredPixels>(make);
  Texture texture(2, 1, pixels, "pictures/far", make);

  EXPECT_FALSE(texture.postpone());  // nothing made yet
  pixels->runAhead();
  EXPECT_EQ(made, 0);
  ASSERT_EQ(texture.ahead(), pixels);
  pixels->runAhead();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(texture.postpone());  // made, not used: they go
  pixels->runAhead();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(texture.pixels().pixel(1, 0), (Rgba8{9, 8, 7, 6}));  // wanted: made again, here
  EXPECT_EQ(made, 2);
  EXPECT_EQ(texture.ahead(), nullptr);  // nothing left to make

  // Postponed while a worker makes them.
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  auto slow = std::make_shared<DeferredPixels>([&] {
    started.set_value();
    released.wait();
    return make();
  });
  Texture late(2, 1, slow, "pictures/late", make);
  made = 0;
  std::thread worker([&] { slow->runAhead(); });
  started.get_future().wait();
  EXPECT_FALSE(late.postpone());
  release.set_value();
  worker.join();
  EXPECT_EQ(late.pixels().pixel(1, 0), (Rgba8{9, 8, 7, 6}));
  EXPECT_EQ(made, 2);  // the worker's, which went, and the look's
}

TEST(TextureTest, PixelsThatFailOrComeAtAnotherSizeLeaveTheTextureClearAndSayWhy) {
  struct Case {
    const char* name;
    std::function<RgbaImage()> make;
    const char* logged;
  };
  for (const Case& c : {Case{"fails", [] () -> RgbaImage { throw Error("the picture is broken"); }, "the picture is broken"},
                        Case{"another size", [] { return RgbaImage(5, 5); }, "not of the size its header gives"}}) {
    Log::clear();
    Texture texture(4, 3, std::make_shared<DeferredPixels>(c.make), "pictures/odd");
    EXPECT_EQ(texture.width(), 4) << c.name;
    const RgbaImage& img = texture.pixels();
    ASSERT_EQ(img.width(), 4) << c.name;
    ASSERT_EQ(img.height(), 3) << c.name;
    EXPECT_EQ(img.pixel(3, 2), (Rgba8{0, 0, 0, 0})) << c.name;
    ASSERT_EQ(Log::lines().size(), 1u) << c.name;
    EXPECT_NE(Log::lines()[0].find("pictures/odd"), std::string::npos) << c.name;
    EXPECT_NE(Log::lines()[0].find(c.logged), std::string::npos) << c.name;
  }
  Log::clear();
}

// Pixels let go are made again on demand, and what hit testing reads is there either way;
// pixels that cannot be made again are never let go.
TEST(TextureTest, DroppedPixelsAreMadeAgainAndWhichShowStaysKnown) {
  RgbaImage img(3, 2);
  img.setPixel(0, 0, {9, 9, 9, 1});  // alpha 1 shows
  img.setPixel(2, 1, {1, 2, 3, 255});
  img.setPixel(1, 1, {200, 0, 0, 0});  // a clear pixel keeps its colour
  int madeAgain = 0;
  Texture texture(img, "pictures/small", [&] {
    ++madeAgain;
    return img;
  });
  Texture kept{RgbaImage(img)};
  for (const Texture* t : {&texture, &kept}) t->dropPixels();
  EXPECT_TRUE(texture.pixelsDropped());
  EXPECT_FALSE(kept.pixelsDropped());
  for (const Texture* t : {&texture, &kept})
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(t->shows(x, y), img.pixel(x, y).a != 0) << x << ", " << y;
  EXPECT_EQ(madeAgain, 0);
  EXPECT_EQ(texture.pixels(), img);
  EXPECT_EQ(madeAgain, 1);
  EXPECT_FALSE(texture.pixelsDropped());

  // Made again wrongly (the file changed or is gone): clear, and the log names the picture.
  Log::clear();
  Texture broken(img, "pictures/gone", [] () -> RgbaImage { throw Error("the file is gone"); });
  broken.dropPixels();
  EXPECT_EQ(broken.pixels(), RgbaImage(3, 2));
  ASSERT_EQ(Log::lines().size(), 1u);
  EXPECT_NE(Log::lines()[0].find("pictures/gone"), std::string::npos);
  EXPECT_NE(Log::lines()[0].find("the file is gone"), std::string::npos);
  Log::clear();
}

}  // namespace
}  // namespace gb
