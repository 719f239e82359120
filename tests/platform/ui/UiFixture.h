#pragma once
#include <string>

#include "helpers/SceneFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

namespace gb::test {

// A scene with a screen of a chosen size, and shorthands for building interface trees in code.
class UiFixture : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    EventSystem::reset();
    setScreen(1080, 1920);
  }
  void TearDown() override {
    EventSystem::reset();
    SceneFixture::TearDown();
    UiSystem::setScreenSize({1080, 1920});
  }

  void setScreen(float w, float h) { UiSystem::setScreenSize({w, h}); }
  void layout() { UiSystem::layout(*scene); }

  Node* canvas(CanvasMode mode = CanvasMode::ScaleWithScreen, int order = 0, const std::string& name = "Canvas") {
    Node* n = scene->createNode(name);
    Canvas* c = n->addComponent<Canvas>();
    c->mode = mode;
    c->sortingOrder = order;
    return n;
  }
  // A child rectangle centred on its anchor point, `size` units, `pos` from the anchor.
  Node* box(Node* parent, const std::string& name, Vec2 pos, Vec2 size) {
    Node* n = scene->createNode(name, parent);
    n->rect().anchoredPosition = pos;
    n->rect().sizeDelta = size;
    return n;
  }
  Image* image(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color color = {1, 1, 1, 1}) {
    Image* img = box(parent, name, pos, size)->addComponent<Image>();
    img->color = color;
    return img;
  }
};

}  // namespace gb::test
