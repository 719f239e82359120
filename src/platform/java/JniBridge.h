#pragma once
#include <cstddef>
#include <memory>

#include "platform/java/JavaBridge.h"

// jni.h's types, declared here so that users of the bridge need not see jni.h.
struct JNIEnv_;
class _jobject;

namespace gb {

// The Java bridge over JNI: what an Android build hands the app, and what the tests run against
// a desktop JVM. Method signatures come from the declared argument and result types; every
// reference the bridge opens for itself is deleted before the operation returns, also when it
// fails; a pending Java exception is cleared after every call and thrown as JavaError, with the
// exception's class and message. The references it hands out are tracked, so a deleted or
// foreign reference is refused (BadReference) instead of reaching the VM.
// One bridge belongs to one thread, the one whose JNIEnv it was given.
class JniBridge final : public JavaBridge {
 public:
  // With a class loader, class names are resolved through its loadClass: on Android a thread
  // that native code attached finds only the system's classes through FindClass. The bridge
  // keeps its own global reference to the loader.
  explicit JniBridge(JNIEnv_* env, _jobject* classLoader = nullptr);
  ~JniBridge() override;  // deletes references still open, with one logged line
  JniBridge(const JniBridge&) = delete;
  JniBridge& operator=(const JniBridge&) = delete;

  size_t liveReferences() const;  // handed out and not yet deleted, local and global
  size_t liveGlobalReferences() const;

  static _jobject* toJni(JObject object) { return reinterpret_cast<_jobject*>(object.id); }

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
