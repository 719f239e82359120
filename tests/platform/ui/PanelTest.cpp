#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"

namespace gb::test {
namespace {

class PanelTest : public UiFixture {};

// What the draw list holds of a panel with two overlapping pictures: the alpha of each picture's
// vertices, and the layer marks around them with their alpha.
struct Drawn {
  std::vector<int> layerAlphas;    // one per layer begun, in order
  std::vector<int> vertexAlphas;   // the first vertex of each picture
  bool balanced = true;            // every layer ends
};

Drawn drawnOf(const DrawList& list) {
  Drawn d;
  int open = 0;
  for (const DrawCommand& c : list.commands()) {
    if (c.step == DrawStep::BeginLayer) {
      d.layerAlphas.push_back(c.layerAlpha);
      ++open;
    } else if (c.step == DrawStep::EndLayer) {
      d.balanced = d.balanced && open-- > 0;
    }
  }
  d.balanced = d.balanced && open == 0;
  for (size_t v = 0; v < list.vertices().size(); v += 4) d.vertexAlphas.push_back(list.vertices()[v].color.a);
  return d;
}

TEST_F(PanelTest, ALayeredPanelBelowFullAlphaDrawsItsTreeAsOneLayer) {
  struct Case {
    std::string name;
    float outer;  // a plain panel above, or 1
    float alpha;
    bool layered;
    std::vector<int> layers, vertices;
  };
  const std::vector<Case> cases{
      {"a layered panel fading", 1, 0.5f, true, {128}, {255, 255}},
      {"a layered panel at rest", 1, 1, true, {}, {255, 255}},
      {"a plain panel fading", 1, 0.5f, false, {}, {128, 128}},
      {"a layered panel under a fading plain one", 0.5f, 0.5f, true, {64}, {255, 255}},
      {"a layered panel at rest under a fading one", 0.5f, 1, true, {128}, {255, 255}},
      {"a layered panel all but gone", 1, 0.001f, true, {}, {}},
  };
  for (const Case& c : cases) {
    Node* root = canvas();
    Node* outer = box(root, "Outer", {0, 0}, {1080, 1920});
    outer->addComponent<Panel>()->alpha = c.outer;
    Node* screen = box(outer, "Screen", {0, 0}, {1080, 1920});
    Panel* panel = screen->addComponent<Panel>();
    panel->alpha = c.alpha;
    panel->layered = c.layered;
    image(screen, "Back", {0, 0}, {400, 400});
    image(screen, "Front", {100, 100}, {400, 400}, {1, 1, 1, 1});
    DrawList list;
    UiSystem::build(*scene, list);
    Drawn d = drawnOf(list);
    EXPECT_EQ(d.layerAlphas, c.layers) << c.name;
    EXPECT_EQ(d.vertexAlphas, c.vertices) << c.name;
    EXPECT_TRUE(d.balanced) << c.name;
    root->setActive(false);  // the next case draws its own canvas alone
  }
}

}  // namespace
}  // namespace gb::test
