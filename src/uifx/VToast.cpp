/*
 * Builds a toast overlay in code, shows it and schedules its removal. Show picks the language and
 * ShowToast clears any toast on screen, assembles the new tree and starts a timer that ends in
 * removeShown. All of them meet in staticObj, which a static reset also clears and which the dump
 * reader follows to find the text on show.
 */
#include "uifx/VToast.h"

#include <algorithm>

#include <optional>

#include "platform/device/Language.h"
#include "platform/driver/DumpSections.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace gb {

Ref<Node> VToast::staticObj;

namespace {
// Follows the order in which ShowToast adds children: Frame is child 0 of the root, and Label is
// child 1 of Frame, after Panel. Reordering them there breaks this lookup. A missing step gives
// nullopt, which differs from a toast with empty text.
std::optional<std::string> shownText() {
  Node* root = VToast::staticObj.get();
  Node* frame = root ? root->child(0) : nullptr;
  Node* label = frame ? frame->child(1) : nullptr;
  Text* text = label ? label->getComponent<Text>() : nullptr;
  if (!text) return std::nullopt;
  return text->text;
}

const bool registered = [] {
  Scene::addStaticReset([] { VToast::staticObj.reset(); });
  DumpSections::setToastReader(shownText);
  DumpSections::add("toast", [] {
    auto text = shownText();
    return text ? Value(*text) : Value();
  });
  return true;
}();

// With anchors (0, 0) to (1, 1) the offsets act as margins: (2, 2) and (-2, -2) leave 2 units free
// on each side of the parent.
void place(Node& n, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
  n.rect().anchorMin = anchorMin;
  n.rect().anchorMax = anchorMax;
  n.setAnchoredPosition({0, 0});
  n.setOffsets(offsetMin, offsetMax);
}

void removeShown() {
  Node* shown = VToast::staticObj.get();
  // The reference is dropped before the node is destroyed, so staticObj no longer leads to a toast
  // on its way out.
  VToast::staticObj.reset();
  if (!shown) return;
  shown->setActive(false);  // gone from this frame's drawing already
  if (Scene* s = shown->scene()) s->destroy(shown);
}
}  // namespace

void VToast::Show(const std::string& messageEn, const std::string& messageRu) {
  ShowToast(!messageRu.empty() && Language::isRussian() ? messageRu : messageEn);
}

void VToast::ShowToast(const std::string& messageTxt) {
  Scene* scene = Scene::current();
  if (!scene) throw Error("VToast: no scene to show \"" + messageTxt + "\" in");
  removeShown();

  // Built inactive and shown whole at the end, so the canvas places itself as an overlay.
  Node* root = scene->createNode("Toast");
  root->setActive(false);
  staticObj.reset(root);
  auto* canvas = root->addComponent<Canvas>();
  canvas->mode = CanvasMode::Overlay;
  canvas->sortingOrder = 1;

  Node* frame = root->addChild("Frame");
  frame->rect().pivot = {0.5f, 0};
  // 60 % of the 9 : 16 column the interface is laid out in: the whole width of a portrait screen,
  // less of a landscape one.
  Vec2 screen = UiSystem::screenSize();
  // A 1080 x 1920 screen gives 1, so the frame spans 0.2 to 0.8 of the width. At 1920 x 1080 it is
  // 607.5 / 1920, about 0.316, and the frame spans roughly 0.405 to 0.595. A zero width falls back
  // to 1 instead of dividing.
  float column = screen.x > 0 ? std::min(1.0f, screen.y * 9 / 16 / screen.x) : 1;
  place(*frame, {0.5f - 0.3f * column, 0.15f}, {0.5f + 0.3f * column, 0.21f}, {0, 0}, {0, 0});
  auto* frameImage = frame->addComponent<Image>();
  frameImage->color = {0, 0, 0, 0.2f};
  frameImage->raycastTarget = false;

  Node* panel = frame->addChild("Panel");
  place(*panel, {0, 0}, {1, 1}, {2, 2}, {-2, -2});
  auto* panelImage = panel->addComponent<Image>();
  panelImage->color = {0.3f, 0.3f, 0.3f, 1};
  panelImage->raycastTarget = false;

  Node* label = frame->addChild("Label");
  label->setLocalScale({1, 1, 1});
  label->setLocalPosition({0, 0, 0});
  place(*label, {0, 0}, {1, 1}, {5, 2}, {-5, -2});
  auto* text = label->addComponent<Text>();
  text->font = "Arial.ttf";
  text->text = messageTxt;
  text->bestFit = true;
  text->minSize = 8;
  text->maxSize = 50;
  text->color = {1, 1, 1, 1};
  text->alignment = TextAnchor::MiddleCenter;
  text->alignByGeometry = true;
  text->raycastTarget = false;
  root->setActive(true);

  // The previous toast's timer must go first, or it would fire during this one and remove it
  // early.
  Tweens::killById(kTweenId);
  Tweens::delayedCall(showTime, removeShown)->setRealTime(true).setId(kTweenId);
}

}  // namespace gb
