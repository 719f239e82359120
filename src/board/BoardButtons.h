#pragma once
#include <string>
#include <vector>

#include "board/GroupContent.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gb {

// What the board and the squeak mode need of a button template.
struct PrefabNeeds {
  bool icon = false;  // a descendant node named "icon" with an image
  bool text = false;  // a text label on the root or below it
};

// Why the template cannot make board buttons, or empty when it can: it must exist, carry a
// Button on its root and have what `needs` asks for. `field` names it in the message.
std::string prefabProblem(const TemplateRef& prefab, PrefabNeeds needs, const std::string& field);

// A copy of the template, moved under parent (keeping its world placement, placed last) with a
// local scale of 1. The template must have passed prefabProblem.
Button& spawnBoardButton(const TemplateRef& prefab, Node& parent);

Image& iconOf(Button& button);    // the image of its descendant named "icon"
Text& captionOf(Button& button);  // its first text label, depth first

// The group's captions in the device language, asked now, split at "|".
std::vector<std::string> groupCaptions(const GroupContent& group);

}  // namespace gb
