#pragma once
#include "platform/java/JavaBridge.h"

namespace gb {

// The Java bridge that the app's Android calls go through: the desktop host, or JNI on a phone.
// The program sets it at start-up; it must outlive the scene, whose unload releases the
// references that services keep.
JavaBridge& javaBridge();                // throws gb::Error when none is set
void setJavaBridge(JavaBridge* bridge);  // not owned; nullptr clears
bool hasJavaBridge();

int32_t androidApiLevel();  // android.os.Build$VERSION.SDK_INT, through javaBridge()

}  // namespace gb
