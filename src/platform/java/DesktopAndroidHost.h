#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/java/AndroidHostConfig.h"
#include "platform/java/HostRecords.h"
#include "platform/java/JavaBridge.h"

namespace gb {

// Answers the Java bridge on a desktop with the Android classes and members that the app calls,
// with their Android signatures (so a call that would fail on a phone fails here too):
//   android.content.Intent: Intent(), setAction(String), setType(String), putExtra(String, String),
//     putExtra(String, android.os.Parcelable) (these return the intent itself),
//     static createChooser(Intent, java.lang.CharSequence), static Strings ACTION_SEND,
//     EXTRA_TEXT, EXTRA_STREAM
//   android.net.Uri: static fromFile(java.io.File), a file: URI encoded as Android does
//   java.io.File: File(String), boolean exists()
//   android.provider.MediaStore$Images$Media: static String insertImage(
//     android.content.ContentResolver, android.graphics.Bitmap, String title, String description)
//   android.graphics.BitmapFactory: static Bitmap decodeByteArray(byte[], int, int); null when
//     the bytes are not a picture
//   kPlayerClass: static android.app.Activity currentActivity
//   android.app.Activity: void startActivity(Intent), ContentResolver getContentResolver(),
//     java.lang.Object getSystemService(String) ("vibrator" gives the vibrator, others null)
//   android.os.Vibrator: vibrate(long), vibrate(long[], int), cancel(); no vibrate(); from API
//     level 26 vibrate(android.os.VibrationEffect), with VibrationEffect's static
//     createOneShot(long, int), createWaveform(long[], int) and int DEFAULT_AMPLITUDE
//   android.os.Build$VERSION: static int SDK_INT, the configured API level
//   com.qz.mylibrary.Clazz: static String getVar(android.app.Activity, String), the key's value in
//     plugin.properties of the data folder, or the empty text
// On the desktop, starting an ACTION_SEND intent (alone or in a chooser) gives EXTRA_TEXT to the
// clipboard hook and opens an attached image/* file with the image viewer hook; a gallery entry
// is a new PNG in <pictures>/Glimmerbox. Everything is recorded. One thread, the creator's.
// Classes and members that the configured API level does not have yet are missing, as on a phone.
class DesktopAndroidHost final : public JavaBridge {
 public:
  explicit DesktopAndroidHost(AndroidHostConfig config);
  ~DesktopAndroidHost() override;
  DesktopAndroidHost(const DesktopAndroidHost&) = delete;
  DesktopAndroidHost& operator=(const DesktopAndroidHost&) = delete;

  void setClipboardHook(std::function<void(const std::string& text)> hook);
  void setImageViewerHook(std::function<void(const std::filesystem::path& picture)> hook);

  // A new activity object becomes currentActivity; references to the old one stay valid.
  void replaceCurrentActivity();
  // Makes calls of a member (constructors are "<init>"; empty: every member of the class) fail
  // as refused, until clearRefusals.
  void refuse(std::string className, std::string member = {});
  void clearRefusals();

  size_t liveReferences() const;  // local and global references not yet deleted
  size_t liveGlobalReferences() const;
  std::string describe(JObject object) const;  // Java's toString of the object; "null"

  const std::vector<JavaCallRecord>& calls() const;  // oldest first, failed ones included
  const std::vector<SentIntent>& intents() const;
  const std::vector<GalleryEntry>& gallery() const;
  const std::vector<VibrationRecord>& vibrations() const;
  const std::filesystem::path& galleryFolder() const;
  void clearRecords();

  bool isSameObject(JObject a, JObject b) override;
  void deleteRef(JObject object, RefKind kind) noexcept override;

 protected:
  JObject doFindClass(std::string_view className) override;
  JObject doNewObject(std::string_view className, const JArgs& args) override;
  JResult doCall(JObject target, bool isStatic, std::string_view method, const JType& result,
                 const JArgs& args) override;
  JResult doGetStaticField(JObject cls, std::string_view field, const JType& type) override;
  JObject doNewGlobalRef(JObject object) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gb
