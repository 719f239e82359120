#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/LocalizeText.h"
#include "helpers/SceneFixture.h"
#include "platform/backend/headless/HeadlessDisplay.h"
#include "platform/device/Language.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiSystem.h"
#include "scan/GameMode.h"
#include "support/VLab.h"

namespace gb {
namespace {

// Every label of the app's scene fits its rectangle at the size it is drawn (a best-fit label at
// its smallest size at worst), in the system language of the parameter: the scene's own texts, the
// captions that each mode builds, and every verdict phrase in the label that shows it.
class SceneTextFitTest : public test::SceneFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Language::setOverride(GetParam());
    KeyValueStore::setCurrent(KeyValueStore::inMemory());
    KeyValueStore::current().setInt("policy_accept", 1);  // no popup to stop time
    ResourceStore::setOverride(std::filesystem::path(GB_BINARY_DIR) / "data");
    display = std::make_unique<HeadlessDisplay>(HeadlessDisplay::Options{1080, 1920});
    loop.reset();
    scene.reset();  // before the load: a scene going away resets the statics
    scene = SceneLoader::loadFile(std::filesystem::path(GB_SOURCE_DIR) / "scene/glimmerbox.json");
    loop = std::make_unique<FrameLoop>(*scene);
    UiSystem::layout(*scene);
  }
  void TearDown() override {
    loop.reset();
    scene.reset();
    display.reset();
    ResourceStore::setOverride(std::nullopt);
    Language::setOverride("");
    SceneFixture::TearDown();
  }

  // Empty when `text` fits the label's rectangle, else what does not.
  std::string problem(Text& t, const std::string& text) {
    TextSettings s{text, t.font, std::max(1, t.fontSize), t.richText, t.wrap, t.alignByGeometry, t.lineSpacing,
                   int(t.alignment) % 3, int(t.alignment) / 3};
    Vec2 box = t.node().rectSize();
    TextEngine& e = *TextEngine::current();
    if (t.bestFit) s.size = bestFitSize(e, s, box, t.minSize, t.maxSize);
    bool fits = false;
    TextBlock b = layoutText(e, s, box, &fits);
    if (fits) return "";
    return t.node().path() + ": \"" + text + "\" needs " + std::to_string(int(b.extent.x)) + " × " +
           std::to_string(int(b.extent.y)) + " at size " + std::to_string(s.size) + " in " +
           std::to_string(int(box.x)) + " × " + std::to_string(int(box.y));
  }

  // Hidden labels too: the board's groups other than the shown one hold their captions already.
  void expectLabelsFit(const std::string& where) {
    UiSystem::layout(*scene);
    for (Text* t : scene->findAll<Text>()) {
      if (!t->text.empty()) {
        EXPECT_EQ(problem(*t, t->text), "") << where;
      }
    }
  }

  std::unique_ptr<HeadlessDisplay> display;
};

TEST_P(SceneTextFitTest, EveryLabelFits) {
  std::vector<Text*> labels = scene->findAll<Text>(true);  // the templates too: the policy popup
  ASSERT_GT(labels.size(), 10u);
  for (Text* t : labels) {
    if (!t->text.empty()) {
      EXPECT_EQ(problem(*t, t->text), "");
    }
    if (auto* ru = t->node().getComponent<LocalizeText>()) {
      EXPECT_EQ(problem(*t, LocalizeText::withLineBreaks(ru->text_ru)), "");
    }
  }
}

TEST_P(SceneTextFitTest, EveryModeShowsLabelsThatFit) {
  ASSERT_TRUE(Game::instance);
  for (int32_t mode = 0; mode < 4; ++mode) {
    Game::instance->btnChoose(mode);
    seconds(1);
    expectLabelsFit("mode " + std::to_string(mode));
    Game::instance->btnBack();
    seconds(1);
  }
}

TEST_P(SceneTextFitTest, EveryVerdictFitsItsPanel) {
  auto modes = scene->findAll<GameMode>();
  ASSERT_EQ(modes.size(), 1u);
  GameMode& m = *modes[0];
  Text& verdict = *m.animalText;
  for (const std::string& list : {m.enPhrase, m.ruPhrase})
    for (const std::string& phrase : VLab::parseString(list, "|")) EXPECT_EQ(problem(verdict, phrase), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneTextFitTest, ::testing::Values("en", "ru"));

}  // namespace
}  // namespace gb
