/*
 * Drives the whole app without a window, by script, to a screen that has the share panel, taps
 * share or save there and examines the PNG that lands on disk. Each Case supplies the script and
 * the parts to look for; run plays it, pngsIn finds the file and rectOf gives the places on screen
 * to compare with the card. The file shows the picture's size and the title's colour, while what
 * lies inside or outside is judged from the layout. The pictures folder is redirected before the
 * app is built and restored after it is gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/adnet/AdOverlay.h"
#include "platform/backend/App.h"
#include "platform/backend/Png.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/driver/Script.h"
#include "platform/driver/ScriptRunner.h"
#include "platform/runtime/Options.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

// What a share or save of the real app holds, on each screen that has the share panel: the
// screen's own result card (its title, picture and verdict) and nothing of the controls below it
// or of the banner at the bottom.
struct Case {
  // Also the test's name once other characters become underscores, so it must stay unique after
  // that.
  const char* what;
  const char* flow;  // "share" or "save"
  std::string script;
  std::vector<std::string> inside;   // shown parts that the picture holds whole
  std::vector<std::string> outside;  // shown parts that it must leave out
};

// Each script must begin with exactly this text, because the test cuts the script at its length to
// put ad-close in between.
const std::string kScan = "tap /Canvas/Menu/Play\nwait 0.5\n";
const std::string kHeld = "hold @GameMode.recordBtnImage 0.8\nwait 2.1\n";
const std::string kGame = "/Canvas/Game/Content/";

// The first two hold the button through a scan and show a result; the last two share a screen that
// has none yet.
std::vector<Case> cases() {
  return {
      {"person result", "save", kScan + "tap /Canvas/Choose/Modes/Person\nwait 0.5\n" + kHeld,
       {kGame + "Scan/Person/Title", kGame + "Scan/Person/Picture", kGame + "Scan/Result/Title"},
       {kGame + "Scan/Result/Play", "/Canvas/Game/Share/ShareButton", "/Canvas/Game/Share/SaveButton", "/Canvas/Game/Back", kGame + "Scan/Restart"}},
      {"animal result", "share", kScan + "tap /Canvas/Choose/Modes/Animal\nwait 0.5\n" + kHeld,
       {kGame + "Scan/Animal/Title", kGame + "Scan/Animal/Picture", kGame + "Scan/Result/Title",
        kGame + "Scan/Result/Phrase"},
       {"/Canvas/Game/Share/ShareButton", "/Canvas/Game/Share/SaveButton", "/Canvas/Game/Back"}},
      {"board before any scan", "save", kScan + "tap /Canvas/Choose/Modes/Board\nwait 0.6\n",
       {kGame + "Board/Title", kGame + "Board/Tabs", kGame + "Board/Music"}, {"/Canvas/Game/Share/ShareButton", "/Canvas/Game/Share/SaveButton"}},
      {"squeak before any scan", "share", kScan + "tap /Canvas/Choose/Modes/Squeak\nwait 0.6\n",
       {kGame + "Squeak/Title", kGame + "Squeak/Toggle", kGame + "Squeak/Presets"}, {"/Canvas/Game/Share/ShareButton", "/Canvas/Game/Share/SaveButton"}},
  };
}

// Needs more than half a unit of overlap, so edges that merely touch do not count: with a ending
// at 100, b starting at 99.7 is clear of it, b starting at 99 is not.
bool overlaps(const RectF& a, const RectF& b) {
  return a.x < b.right() - 0.5f && b.x < a.right() - 0.5f && a.y < b.top() - 0.5f && b.y < a.top() - 0.5f;
}
// Here the half unit is in the part's favour: it may stick out that far on each side.
bool holds(const RectF& outer, const RectF& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
         inner.top() <= outer.top() + 0.5f;
}

// With the folders below it: the shared picture goes to the data folder's shared part.
std::vector<fs::path> pngsIn(const fs::path& folder) {
  // With the error code a missing folder gives an empty list instead of an exception, and the
  // test's count of files reports it.
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().extension() == ".png") found.push_back(e.path());
  return found;
}

class SharePictureTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied, since setenv may invalidate the pointer; the optional keeps unset apart from set but
    // empty.
    oldPictures_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_PICTURES_DIR", (scratch / "Pictures").c_str(), 1);
    auto [options, bad] = Options::parse({"--headless", "--data-dir", (scratch / "data").string(), "--assets",
                                          (fs::path(GB_BINARY_DIR) / "data").string(), "--store", "policy_accept=1",
                                          "--ads", "fill", "--permission", "granted", "--mic", "tone:0.3"});
    ASSERT_FALSE(bad) << *bad;
    Log::setEcho(false);
    app = std::make_unique<App>(options);
  }
  void TearDown() override {
    // The app goes before the variable is restored, so it never runs with the user's own folder.
    app.reset();
    if (oldPictures_) setenv("XDG_PICTURES_DIR", oldPictures_->c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
  }
  void run(const std::string& script) {
    ScriptOutcome r = runScript(parseScript(script, "test"), "test", *app);
    ASSERT_EQ(r.exitCode, 0) << r.message;
  }
  RectF rectOf(const std::string& path) {
    Node* n = app->scene().find(path);
    // Throwing makes a renamed node fail the test; an empty rectangle could pass as lying outside
    // the card.
    if (!n) throw Error("no node " + path);
    return UiRect::screenRect(*n);
  }

  test::ScratchFolder scratch;
  std::unique_ptr<App> app;

 private:
  std::optional<std::string> oldPictures_;
};

TEST_P(SharePictureTest, ThePictureIsTheResultCardWithoutControlsOrAds) {
  const Case& c = GetParam();
  // The interstitial of the first screen change goes first; the banner stays all along.
  run("wait 1.2\n" + c.script.substr(0, kScan.size()) + "ad-close\n" + c.script.substr(kScan.size()) +
      "expect-dump ads.banner true\n"
      "tap ~Game." + (std::string(c.flow) == "save" ? "btnSaveImage" : "btnShare") + "\nframes 2\nwait 0.3\n");
  fs::path folder = std::string(c.flow) == "save" ? scratch / "Pictures" / "Glimmerbox" : scratch / "data";
  std::vector<fs::path> files = pngsIn(folder);
  // Exactly one, so a second picture written by the same tap fails as well.
  ASSERT_EQ(files.size(), 1u);
  auto bytes = DataFolder::readFile(files[0]);
  ASSERT_TRUE(bytes);
  RgbaImage picture = decodeImage(*bytes, files[0].string());

  RectF card = rectOf("/Canvas/Game/Card");
  EXPECT_EQ(picture.width(), int(card.width));
  EXPECT_EQ(picture.height(), int(card.height));
  for (const std::string& part : c.inside) EXPECT_TRUE(holds(card, rectOf(part))) << part;
  for (const std::string& part : c.outside) EXPECT_FALSE(overlaps(card, rectOf(part))) << part;
  Vec2 screen = UiSystem::screenSize();
  // kBannerHeight is a fraction of the screen's height, and y counts up from the bottom edge.
  RectF banner{0, 0, screen.x, kBannerHeight * screen.y};
  EXPECT_FALSE(overlaps(card, banner));

  // The title's own colour is in the top rows: the card itself, not an empty read.
  int titled = 0;
  // Only the top fifth is searched, and the match is exact, so blended pixels at the edges of
  // letters are not counted.
  for (int y = 0; y < picture.height() / 5; ++y)
    for (int x = 0; x < picture.width(); ++x) titled += picture.pixel(x, y) == Rgba8{0xff, 0xd1, 0x66, 0xff};
  EXPECT_GT(titled, 500);
}

INSTANTIATE_TEST_SUITE_P(Screens, SharePictureTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string name = info.param.what;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
}  // namespace gb
