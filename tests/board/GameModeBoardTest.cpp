/*
 * Tests the sound board through taps on the laid-out scene: what is built from the configuration,
 * which clip sounds, which group shows and what a broken configuration leaves. The usual path is
 * load(), then enter(2) for the board, then taps on tabs and board buttons. Results are read from
 * the nodes, the sound channels and the log. Several checks rest on the clock standing still
 * between frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardFixture.h"

namespace gb {
namespace {

class GameModeBoardTest : public test::BoardFixture {
 protected:
  std::string container(int g) const { return std::string(kBoard) + "/G" + std::to_string(g); }
  std::string tab(int g) const { return std::string(kBoard) + "/Tabs/T" + std::to_string(g); }
  // Groups 0 to 2 hold their buttons directly, while group 3 keeps them one level down in its
  // first child. A missing holder or button throws, naming the group and index.
  Node& boardButton(int g, int i) const {
    Node& c = node(container(g));
    Node* holder = g == 3 ? c.child(0) : &c;
    Node* b = holder ? holder->child(size_t(i)) : nullptr;
    if (!b) throw Error("no button " + std::to_string(i) + " in group " + std::to_string(g));
    return *b;
  }
  // Must also work while the phrase group is hidden, as it is right after the first enter(2), when
  // group 0 shows.
  std::string captionOf(int i) const { return boardButton(3, i).getComponentInChildren<Text>(true)->text; }
  std::vector<bool> visibleGroups() const {
    std::vector<bool> v;
    for (int g = 0; g < 4; ++g) v.push_back(shown(container(g)));
    return v;
  }
  // The tab of the selected group is the one that takes no clicks, so this should be the reverse
  // of visibleGroups().
  std::vector<bool> interactableTabs() const {
    std::vector<bool> v;
    for (int g = 0; g < 4; ++g) v.push_back(button(tab(g)).isInteractable());
    return v;
  }
};

TEST_F(GameModeBoardTest, BuildsOneButtonPerClipWithItsPictureOrCaption) {
  load();
  enter(2);
  EXPECT_TRUE(shown(kBoard));
  EXPECT_FALSE(shown(kSqueak));
  // The pictures of the default BoardConfig. Cells without a picture are null and never read,
  // because counts ends each row.
  const char* pictures[3][3] = {{"a", "b", "c"}, {"c"}, {"b", "a"}};
  const size_t counts[3] = {3, 1, 2};
  for (int g = 0; g < 3; ++g) {
    // Stops here on a wrong count, since the loop below would ask for buttons that do not exist.
    ASSERT_EQ(node(container(g)).childCount(), counts[g]) << "group " << g;
    for (size_t i = 0; i < counts[g]; ++i) {
      Node& b = boardButton(g, int(i));
      EXPECT_EQ(b.localScale(), (Vec3{1, 1, 1}));
      Image* icon = b.find("frame/icon")->getComponent<Image>();
      EXPECT_EQ(icon->sprite->name(), std::string("pictures/") + pictures[g][i]);
    }
  }
  ASSERT_EQ(node(container(3)).childCount(), 1u);  // phrases go into the list, not beside it
  ASSERT_EQ(node(container(3)).child(0)->childCount(), 3u);
  EXPECT_EQ(captionOf(0), "Hi");
  EXPECT_EQ(captionOf(2), "Yes");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errorLines().empty()) << errorLines().front();

  // Captions are chosen once: a later change of the device language leaves them.
  Language::setOverride("ru");
  leave();
  enter(2);
  EXPECT_EQ(captionOf(0), "Hi");
  EXPECT_EQ(node(container(3)).child(0)->childCount(), 3u);  // built once
}

TEST_F(GameModeBoardTest, RussianDeviceGetsRussianCaptions) {
  // Set before the first visit, which is when the captions are chosen.
  Language::setOverride("ru");
  load();
  enter(2);
  EXPECT_EQ(captionOf(0), "Привет");
  EXPECT_EQ(captionOf(1), "Пока");
  // The presets are filled by now although only the board was visited.
  EXPECT_EQ(preset(3).getComponentInChildren<Text>(true)->text, "П3");
}

TEST_F(GameModeBoardTest, PressStopsWhatPlaysAndRestartsFromTheStart) {
  load();
  enter(2);
  tap(boardButton(0, 0));
  ASSERT_TRUE(soundPlaying("b0"));
  EXPECT_FALSE(soundPlaying("click"));  // board buttons make no tap sound
  seconds(0.5);
  // The tolerance is a little over one frame of 1/60 s.
  EXPECT_NEAR(sound("b0")->time(), 0.5, 0.02);

  tap(boardButton(0, 1));
  EXPECT_FALSE(soundPlaying("b0"));
  ASSERT_TRUE(soundPlaying("b1"));
  // Exactly 0, because no frame has passed since the tap.
  EXPECT_EQ(sound("b1")->time(), 0);
  seconds(0.5);

  tap(boardButton(0, 1));  // the same button again: its clip starts over
  EXPECT_EQ(sound("b1")->time(), 0);
  frames(1);
  // One frame after the restart; a clip that had simply gone on would be near 0.517 s.
  EXPECT_NEAR(sound("b1")->time(), 1.0 / 60, 1e-3);

  tap(tab(3));
  frames(1);  // the list is laid out when it is first drawn
  tap(boardButton(3, 2));
  EXPECT_FALSE(soundPlaying("b1"));
  EXPECT_TRUE(soundPlaying("p2"));
  // Leaving takes 0.5 s and the clip lasts 2 s, so its silence means it was stopped.
  leave();
  EXPECT_FALSE(soundPlaying("p2"));
}

TEST_F(GameModeBoardTest, GroupButtonShowsItsGroupAlone) {
  load();
  enter(2);
  EXPECT_EQ(visibleGroups(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(interactableTabs(), (std::vector<bool>{false, true, true, true}));
  // Starts away from group 0, which is already selected, and ends on it, as the check after the
  // loop needs.
  for (int g : {2, 3, 1, 0}) {
    SCOPED_TRACE(g);
    tap(tab(g));
    EXPECT_TRUE(soundPlaying("click"));
    std::vector<bool> only(4, false);
    only[size_t(g)] = true;
    EXPECT_EQ(visibleGroups(), only);
    std::vector<bool> others(4, true);
    others[size_t(g)] = false;
    EXPECT_EQ(interactableTabs(), others);
    // Ten frames are about 0.17 s, longer than the 0.05 s tap sound, so the next round hears its
    // own click.
    frames(10);
  }
  // The selected group's button takes no click: nothing changes and no tap sounds.
  seconds(0.2);
  tap(tab(0));
  EXPECT_FALSE(soundPlaying("click"));
  EXPECT_EQ(visibleGroups(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(GameModeBoardTest, SelectedGroupStaysAcrossVisits) {
  load();
  enter(2);
  tap(tab(2));
  leave();
  // Mode 3 hides the board, so the selection has to survive a visit to another mode too.
  enter(3);
  EXPECT_FALSE(shown(kBoard));
  leave();
  enter(2);
  EXPECT_EQ(visibleGroups(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(interactableTabs(), (std::vector<bool>{true, true, false, true}));
  // A second build would have made it four.
  EXPECT_EQ(node(container(2)).childCount(), 2u);  // nothing was built again
  tap(boardButton(2, 1));
  EXPECT_TRUE(soundPlaying("b5"));
}

TEST_F(GameModeBoardTest, GroupWithoutClipsShowsAnEmptyContainer) {
  test::BoardConfig config;
  // Groups 1 and 3 have a picture or a caption but no clip: the clips decide the number of
  // buttons, and none is a valid number that logs nothing.
  config.groups =
      R"({"clipL": ["sound/b0"], "spriteL": ["pictures/a"]}, {"clipL": [], "spriteL": ["pictures/a"]},
                     {"clipL": ["sound/b1"], "spriteL": ["pictures/a"]}, {"clipL": [], "enPhrase": "Hi"})";
  load(config);
  enter(2);
  tap(tab(1));
  EXPECT_EQ(visibleGroups(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(node(container(1)).childCount(), 0u);
  EXPECT_EQ(node(container(3)).child(0)->childCount(), 0u);
  EXPECT_TRUE(errorLines().empty()) << errorLines().front();
}

// A scene that breaks the board's configuration loses what it cannot fill, says so in one line,
// and the rest of the board works.
TEST_F(GameModeBoardTest, BrokenConfigurationSkipsTheMissingEntries) {
  struct Case {
    const char* what;
    std::string groups;
    std::string phraseChildren;
    std::vector<size_t> buttons;  // per group 0..3 after the build
    // A part of the single line expected in the log.
    const char* logged;
  };
  const std::string list = R"({"name": "List"})";
  // A group gets as many buttons as it has complete pairs: 3 clips with 1 picture give 1, and 3
  // clips with 2 captions give 2. Group 0 keeps its first clip in each case, which the tap at the
  // end relies on.
  const Case cases[] = {
      {"too few pictures",
       R"({"clipL": ["sound/b0", "sound/b1", "sound/b2"], "spriteL": ["pictures/a"]}, {"clipL": []}, {"clipL": []},
          {"clipL": ["sound/p0"], "enPhrase": "Hi"})",
       list,
       {1, 0, 0, 1},
       "group 0 has 3 clips but 1 pictures"},
      {"too few captions",
       R"({"clipL": ["sound/b0"], "spriteL": ["pictures/a"]}, {"clipL": []}, {"clipL": []},
          {"clipL": ["sound/p0", "sound/p1", "sound/p2"], "enPhrase": "Hi|Bye"})",
       list,
       {1, 0, 0, 2},
       "group 3 has 3 clips but 2 captions"},
      {"fewer than four groups",
       R"({"clipL": ["sound/b0"], "spriteL": ["pictures/a"]}, {"clipL": []})",
       list,
       {1, 0, 0, 0},
       "the board has 2 groups"},
      {"a phrase container without a child",
       R"({"clipL": ["sound/b0"], "spriteL": ["pictures/a"]}, {"clipL": []}, {"clipL": []},
          {"clipL": ["sound/p0"], "enPhrase": "Hi"})",
       "",
       {1, 0, 0, 0},
       "has no child to hold them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::BoardConfig config;
    config.groups = c.groups;
    config.phraseChildren = c.phraseChildren;
    // Also clears the log, so the single line expected below belongs to this case.
    load(config);
    enter(2);
    for (int g = 0; g < 4; ++g) {
      // Without a list in G3 the container itself is counted, which shows that no phrase was put
      // straight into it.
      Node& holder =
          g == 3 && node(container(3)).childCount() > 0 ? *node(container(3)).child(0) : node(container(g));
      EXPECT_EQ(holder.childCount(), c.buttons[size_t(g)]) << "group " << g;
    }
    auto lines = errorLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];

    tap(boardButton(0, 0));
    EXPECT_TRUE(soundPlaying("b0"));
    // Group 1 has no buttons in any case, yet its tab must still switch to it.
    tap(tab(1));
    EXPECT_EQ(visibleGroups(), (std::vector<bool>{false, true, false, false}));
    leave();
  }
}

}  // namespace
}  // namespace gb
