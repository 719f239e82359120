// The scene loader on arbitrary text: a scene loads, or one gb::Error says what is wrong with it.
// Includes and template files resolve against the app's own scene folder, so the real files are
// reachable from the seeds.
#include <string>

#include "platform/Error.h"
#include "platform/device/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/SceneLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gb::Log::setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto scene = gb::SceneLoader::loadText(text, "fuzz.json", GB_SCENE_DIR);
  } catch (const gb::Error&) {
  }
  gb::resetFrameworkServices();
  gb::Log::clear();  // keeps memory flat over millions of runs
  return 0;
}
