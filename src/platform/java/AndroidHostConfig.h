#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/java/BitmapDecoder.h"

namespace gb {

// How the desktop host reaches the machine it runs on.
struct AndroidHostConfig {
  std::filesystem::path dataFolder;      // the app's data folder; plugin.properties is read there
  std::filesystem::path picturesFolder;  // gallery entries go to its subfolder Glimmerbox
  BitmapDecoder decoder;                 // empty: decodePngHeader
  int sdkInt = 29;                       // the API level android.os.Build$VERSION.SDK_INT answers
  // Set by a window backend; headless they are empty and sharing is only recorded.
  std::function<void(const std::string& text)> clipboard;
  std::function<void(const std::filesystem::path& picture)> imageViewer;
};

}  // namespace gb
