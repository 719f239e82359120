/*
 * Holds the captions of the app's real scene against the speech table, so that a button's text and
 * its recording cannot drift apart. spokenTexts() reads the table into a map by clip name; the
 * test then walks the phrase groups of the scene's GameMode and compares the caption at each
 * clip's index with that clip's row. Resources come from the build's data folder through an
 * override set before the scene loads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "helpers/SceneFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/store/ResourceStore.h"
#include "scan/GameMode.h"
#include "support/VLab.h"

namespace gb {
namespace {

// assets/speech.txt: clip name -> (English, Russian).
std::map<std::string, std::pair<std::string, std::string>> spokenTexts() {
  // A file that cannot be opened yields an empty map, which the test rejects before comparing.
  std::ifstream in(std::filesystem::path(GB_SOURCE_DIR) / "assets/speech.txt");
  std::map<std::string, std::pair<std::string, std::string>> texts;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    // `voice` is read only to step past its column.
    std::string name, voice, en, ru;
    std::getline(cols, name, '\t');
    std::getline(cols, voice, '\t');
    std::getline(cols, en, '\t');
    std::getline(cols, ru, '\t');
    texts[name] = {en, ru};
  }
  return texts;
}

// A button that shows a phrase says that phrase, in either language: its caption and the text of
// its clip are one row of assets/speech.txt.
class PhraseCaptionsTest : public test::SceneFixture {};

TEST_F(PhraseCaptionsTest, EverySpokenBoardClipSaysItsCaption) {
  ResourceStore::setOverride(std::filesystem::path(GB_BINARY_DIR) / "data");
  // The loop refers to the scene, so it goes first; the old scene is gone before the new one
  // loads.
  loop.reset();
  scene.reset();
  scene = SceneLoader::loadFile(std::filesystem::path(GB_SOURCE_DIR) / "scene/glimmerbox.json");
  auto texts = spokenTexts();
  ASSERT_FALSE(texts.empty());
  size_t spoken = 0;
  for (const GroupContent& group : scene->findAll<GameMode>(true).at(0)->groupContentL) {
    auto en = VLab::parseString(group.enPhrase, "|");
    auto ru = VLab::parseString(group.ruPhrase, "|");
    for (size_t i = 0; i < group.clipL.size(); ++i) {
      auto row = texts.find(group.clipL[i]->name());
      if (row == texts.end()) continue;  // not speech
      SCOPED_TRACE(group.clipL[i]->name());
      ++spoken;
      ASSERT_LT(i, std::min(en.size(), ru.size()));
      EXPECT_EQ(en[i], row->second.first);
      EXPECT_EQ(ru[i], row->second.second);
      EXPECT_TRUE(ResourceStore::find("sound/ru/" + group.clipL[i]->name())) << "no Russian speech";
    }
  }
  // Clips without a row are skipped, so this keeps the test from passing with nothing compared.
  EXPECT_GE(spoken, 6u);
  ResourceStore::setOverride(std::nullopt);
}

}  // namespace
}  // namespace gb
