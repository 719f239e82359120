#pragma once

namespace gb {

// The Java class of the app's player. Its static field currentActivity (an android.app.Activity)
// is the activity the app runs in.
inline constexpr const char* kPlayerClass = "org.glimmerbox.GlimmerPlayer";

// The FileProvider of android/AndroidManifest.xml: it serves the files under <files>/shared/ to the
// app a picture is shared with, as content://<authority>/shared/<name>.
inline constexpr const char* kFileProviderAuthority = "org.glimmerbox.fileprovider";
inline constexpr const char* kSharedFolder = "shared";
}  // namespace gb
