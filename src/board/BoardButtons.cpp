/*
 * Checks button templates and makes board buttons from them. prefabProblem returns what a template
 * lacks as text, so a caller can log it and skip the template. The functions that work on copies
 * throw instead, because a template that passed the check should not lead there.
 */
#include "board/BoardButtons.h"

#include "platform/Error.h"
#include "platform/device/Language.h"
#include "platform/scene/Scene.h"
#include "support/VLab.h"

namespace gb {

namespace {
constexpr const char* kIconName = "icon";

// Null stands for both a missing node and a node without an Image.
Image* iconImage(Node& root) {
  Node* icon = VLab::findChildObj(root, kIconName);
  return icon ? icon->getComponent<Image>() : nullptr;
}
}  // namespace

std::string prefabProblem(const TemplateRef& prefab, PrefabNeeds needs, const std::string& field) {
  if (!prefab) return field + " names no template";
  Node& root = *prefab.root;
  if (!root.getComponent<Button>()) return field + " has no Button on its root \"" + root.name() + "\"";
  if (needs.icon && !iconImage(root)) return field + " has no node \"icon\" with an Image";
  // The same lookup as in captionOf, so a label accepted here is one that captionOf can find in
  // the copy.
  if (needs.text && !root.getComponentInChildren<Text>(true)) return field + " has no Text";
  return {};
}

Button& spawnBoardButton(const TemplateRef& prefab, Node& parent) {
  Scene* scene = parent.scene();
  if (!scene) throw Error("board button: the parent \"" + parent.path() + "\" is not in the scene");
  Node* copy = scene->instantiate(*prefab.root, nullptr);
  copy->setParent(&parent, true);
  // Keeping the world placement can leave a compensating local scale under a scaled parent, so the
  // scale is set only after the move.
  copy->setLocalScale({1, 1, 1});
  Button* button = copy->getComponent<Button>();
  if (!button) throw Error("board button: the copy \"" + copy->path() + "\" has no Button");
  return *button;
}

Image& iconOf(Button& button) {
  Image* image = iconImage(button.node());
  if (!image) throw Error("board button " + button.node().path() + " has no node \"icon\" with an Image");
  return *image;
}

Text& captionOf(Button& button) {
  // Containers that are hidden at build time still get their captions.
  Text* text = button.node().getComponentInChildren<Text>(true);
  if (!text) throw Error("board button " + button.node().path() + " has no Text");
  return *text;
}

std::vector<std::string> groupCaptions(const GroupContent& group) {
  return VLab::parseString(Language::isRussian() ? group.ruPhrase : group.enPhrase, "|");
}

}  // namespace gb
