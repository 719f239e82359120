#pragma once
#include <string>

#include "platform/scene/Scene.h"

namespace gb {

// Finds the node a script selector names:
//   /A/B/C           a node path by names from the scene root
//   @Type            the node of the first component of type Type (depth-first scene order)
//   @Type.field      the node a reference field of that component points to
//   @Type.field[i]   entry i of a list field
//   ~Type.handler    the first node whose button, toggle or slider the scene binds to that handler
// Any of them may be followed by /name or /#i to descend by name or child index.
// Throws gb::Error saying which part matched nothing.
Node* resolveSelector(Scene& scene, const std::string& selector);

// The first component of the named type (or a type derived from it) in depth-first scene order.
Component* findFirstComponent(Scene& scene, const std::string& typeName);

}  // namespace gb
