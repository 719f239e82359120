#pragma once
#ifdef GB_HAVE_JNI
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>

#include "platform/java/JniBridge.h"

namespace gb::test {

// The one JVM of the test process (a process can start only one), started on first use on the
// calling thread with the Java doubles of the Android classes on its class path, with our own
// checks of JNI's rules under every JNI function (JniMisuseCheck.h), and with -Xcheck:jni, whose
// warnings differ from one JDK build to the next and so only add to ours. Everything the VM
// prints goes through its vfprintf hook into a buffer instead of stdout, so that a test can fail
// on any warning; if the VM aborts, the buffer goes to stderr first, so the fatal message is not
// lost.
class JniTestVm {
 public:
  static JNIEnv* env();             // the thread that started the VM, which is the tests' thread
  static std::string takeOutput();  // what the VM printed since the last call
  // The live local references of the tests' thread in all its frames, as the VM's heap walk
  // finds them among its roots (JVMTI), whatever the JDK prints.
  static size_t localReferences();
};

// A JniBridge on the test VM for one test, with the doubles' records cleared. A test fails when
// the VM printed anything meanwhile, when a JNI rule was broken, or when the test ends with more
// local references than it began with. The test runs inside its own local frame, so references
// it leaks do not reach the next test.
class JniSession {
 public:
  JniSession();
  ~JniSession();  // reports leaked references, broken JNI rules and the VM's output as one failure
  JniSession(const JniSession&) = delete;
  JniSession& operator=(const JniSession&) = delete;

  JniBridge& bridge() { return *bridge_; }
  JNIEnv* env() const { return env_; }

  // The doubles' Recorder, read through the bridge itself.
  std::vector<std::string> calls();
  std::vector<std::string> events();
  int reachable();                         // watched short-lived objects that survive a collection
  void refuse(const std::string& member);  // "android.app.Activity.getContentResolver"
  void callStatic(const char* cls, const char* method, const JArgs& args = {});

 private:
  std::vector<std::string> lines(const char* method);

  JNIEnv* env_;
  size_t referencesAtStart_;
  std::unique_ptr<JniBridge> bridge_;
};

}  // namespace gb::test
#endif
