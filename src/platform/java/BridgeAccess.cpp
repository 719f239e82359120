/*
 * Keeps one process-wide pointer to the Java bridge. androidApiLevel reaches it through
 * javaBridge() like other callers, so it throws until setJavaBridge has supplied a bridge.
 */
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

int32_t androidApiLevel() {
  JavaBridge& java = javaBridge();
  LocalRef version = java.findClass("android.os.Build$VERSION");
  return java.getStaticInt(version.get(), "SDK_INT");
}

}  // namespace gb
