/*
 * Starts one JVM for the whole test process and gives each test a session on it. Starting the VM
 * redirects its printed output into a buffer, tags the thread for counting references and installs
 * the JNI misuse checks. A session opens a local frame and remembers how many references exist;
 * its destructor compares the count and turns leaks, misuse and VM output into one test failure.
 * The VM must be started on the thread that runs the tests, since its JNIEnv and tag belong to
 * that thread. Without a JDK a single skipped test remains.
 */
#include <gtest/gtest.h>

#ifndef GB_HAVE_JNI
TEST(JniBridgeTest, NeedsAJdk) {
  GTEST_SKIP() << "built without a JDK (openjdk-17-jdk-headless): no JNI tests";
}
#else
#include "platform/java/JniTestVm.h"

#include <jvmti.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/java/JniMisuseCheck.h"

namespace gb::test {
namespace {

// The VM may print from threads of its own, so the buffer is guarded.
std::mutex outputMutex;
std::string output;  // the VM's output not yet taken
jvmtiEnv* jvmti = nullptr;
constexpr jlong testThreadTag =
    1;  // the tests' thread, for the heap walk to tell its references from others'

// Stands in for the VM's vfprintf. The first pass only measures the text and uses up its argument
// list, so it works on a copy and leaves the original for the second pass.
extern "C" jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return n;
  std::string text(size_t(n), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  std::lock_guard lock(outputMutex);
  output += text;
  return n;
}

// When the VM aborts, no session is left to report the buffer, so it is printed here.
extern "C" void JNICALL printOutputOnAbort() {
  std::lock_guard lock(outputMutex);
  std::fputs(output.c_str(), stderr);
}

JNIEnv* startVm() {
  std::string classPath = std::string("-Djava.class.path=") + GB_JAVA_CLASSPATH;
  JavaVMOption options[] = {
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      {classPath.data(), nullptr},
      {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
      {const_cast<char*>("-Xrs"), nullptr},  // the test process keeps its own signals
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
      {const_cast<char*>("abort"), reinterpret_cast<void*>(&printOutputOnAbort)},
  };
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_10;
  init.nOptions = jint(std::size(options));
  init.options = options;
  // An option that the VM does not know makes the start fail and is not silently dropped.
  init.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  if (JNI_CreateJavaVM(&vm, &env, &init) != JNI_OK) throw std::runtime_error("the test JVM did not start");
  if (vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK)
    throw std::runtime_error("the test JVM offers no JVMTI");
  // The capability must be added before SetTag can be used.
  jvmtiCapabilities tagging{};
  tagging.can_tag_objects = 1;
  jthread self = nullptr;
  if (jvmti->AddCapabilities(&tagging) != JVMTI_ERROR_NONE ||
      jvmti->GetCurrentThread(&self) != JVMTI_ERROR_NONE ||
      jvmti->SetTag(self, testThreadTag) != JVMTI_ERROR_NONE)
    throw std::runtime_error("the test JVM cannot tag objects");
  // The thread reference is deleted once the tag is set, or every later count would include it.
  static_cast<JNIEnv*>(env)->DeleteLocalRef(self);
  installJniMisuseCheck(jvmti);
  return static_cast<JNIEnv*>(env);
}

// Called for each reference the walk meets; counts the JNI local ones whose thread carries the
// test thread's tag.
extern "C" jint JNICALL countLocalReference(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info,
                                            jlong, jlong, jlong, jlong*, jlong*, jint, void* count) {
  if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_tag == testThreadTag)
    ++*static_cast<size_t*>(count);
  return 0;  // roots only: the walk goes no further into the heap
}

}  // namespace

JNIEnv* JniTestVm::env() {
  static JNIEnv* env = startVm();  // never destroyed: a process cannot start a second VM
  return env;
}

std::string JniTestVm::takeOutput() {
  std::lock_guard lock(outputMutex);
  return std::exchange(output, {});
}

size_t JniTestVm::localReferences() {
  // Makes sure that the VM has started, since jvmti is null until then.
  env();
  jvmtiHeapCallbacks callbacks{};
  callbacks.heap_reference_callback = &countLocalReference;
  size_t count = 0;
  if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE)
    throw std::runtime_error("the heap walk failed");
  return count;
}

// Output that is already waiting belongs to earlier code, so it is reported apart. The count is
// taken after the frame is pushed and before the bridge exists, so whatever the bridge keeps open
// counts as left over.
JniSession::JniSession() : env_(JniTestVm::env()) {
  std::string early = JniTestVm::takeOutput() + takeJniMisuse();
  if (!early.empty()) ADD_FAILURE() << "the JVM reported before the test:\n" << early;
  if (env_->PushLocalFrame(32) != JNI_OK) throw std::runtime_error("no local frame");
  referencesAtStart_ = JniTestVm::localReferences();
  bridge_ = std::make_unique<JniBridge>(env_);
  callStatic("org.glimmerbox.Recorder", "clear");
}

// The order is what makes the count right: the bridge goes first with its references, then the
// rest is counted, and only then is the frame popped, which would free the leaks unseen. The VM's
// output is taken last, to include anything printed on the way.
JniSession::~JniSession() {
  bridge_.reset();
  std::string report = takeJniMisuse();
  if (size_t left = JniTestVm::localReferences(); left > referencesAtStart_)
    report += std::to_string(left - referencesAtStart_) + " local reference(s) left open\n";
  env_->PopLocalFrame(nullptr);
  report += JniTestVm::takeOutput();
  if (!report.empty()) ADD_FAILURE() << "the JVM reported:\n" << report;
}

void JniSession::callStatic(const char* cls, const char* method, const JArgs& args) {
  LocalRef c = bridge_->findClass(cls);
  bridge_->callStaticVoid(c.get(), method, args);
}

std::vector<std::string> JniSession::lines(const char* method) {
  LocalRef recorder = bridge_->findClass("org.glimmerbox.Recorder");
  std::string all = bridge_->callStaticString(recorder.get(), method).value_or("");
  std::vector<std::string> out;
  size_t start = 0;
  // "a\nb" gives "a" and "b". An empty text gives no lines, while a newline at the end adds an
  // empty last one: for "a\n" start becomes 2, equal to the size, and one more round runs.
  while (!all.empty() && start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> JniSession::calls() { return lines("calls"); }
std::vector<std::string> JniSession::events() { return lines("events"); }

int JniSession::reachable() {
  LocalRef recorder = bridge_->findClass("org.glimmerbox.Recorder");
  return bridge_->callStaticInt(recorder.get(), "reachable");
}

void JniSession::refuse(const std::string& member) {
  callStatic("org.glimmerbox.Recorder", "refuse", {member});
}

}  // namespace gb::test
#endif
