#pragma once

namespace gb {

// The Java class of the app's player. Its static field currentActivity (an android.app.Activity)
// is the activity the app runs in.
inline constexpr const char* kPlayerClass = "org.glimmerbox.GlimmerPlayer";

}  // namespace gb
