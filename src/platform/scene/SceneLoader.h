#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Scene.h"

namespace gb {

// Builds a scene from its file. The file is one JSON object:
//   {"name": "...", "templates": {"Name": NODE, ...}, "templateFiles": ["relative.json"], "nodes": [NODE, ...]}
//   NODE = {"name", "active", "rect": {"anchorMin", "anchorMax", "pivot", "pos", "size"},
//           "position", "rotation", "scale", "components": [{"type": "T", field: value, ...}], "children": [NODE]}
//        | {"include": "file.json"}  (a NODE kept in its own file, beside the scene file)
// References inside a tree are paths from that tree's top ("/Canvas/Menu/Play"; in a template
// "/Name/child"). Any unknown key, type, field or path, or a value of the wrong kind, fails with
// one message naming the file, the node path and the field; nothing runs before that check.
class SceneLoader {
 public:
  static std::unique_ptr<Scene> loadFile(const std::filesystem::path& file);
  static std::unique_ptr<Scene> loadText(const std::string& text, const std::string& fileName,
                                         const std::filesystem::path& baseDir = {});

 // Moves the built top nodes into the scene and runs their handling (loader internals).
  static void adopt(Node& holder, Scene& scene);
};

}  // namespace gb
