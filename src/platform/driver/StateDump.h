#pragma once
#include <optional>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/scene/Value.h"

namespace gb {

// The scene as the state dump shows it: every node in depth-first order with its path, name,
// active and visible flags, effective alpha, rectangle on screen ([x, y, width, height] pixels,
// origin bottom left), its components' declared fields, and the interface values it carries
// (text, sprite, color, interactable, fill, isOn, value).
Value dumpNodes(Scene& scene);
Value dumpSounds(Scene& scene);  // every sound channel: node, clip, playing, volume, pitch, mute, loop
Value dumpStore();               // the key-value store's keys and values

// A checkable property of a node as text (see the script command `expect`), or nothing when the
// node has no such property.
std::optional<std::string> nodeProperty(Node& node, const std::string& name);

std::string formatNumber(double v);  // shortest text that reads back the same ("0.5", "12")

}  // namespace gb
