#include "platform/java/BridgeAccess.h"

namespace gb {
namespace {
JavaBridge* gCurrent = nullptr;
}  // namespace

JavaBridge& javaBridge() {
  if (!gCurrent) throw Error("no Java bridge: Android calls are not available in this run");
  return *gCurrent;
}

void setJavaBridge(JavaBridge* bridge) { gCurrent = bridge; }
bool hasJavaBridge() { return gCurrent != nullptr; }

}  // namespace gb
