/*
 * Replaces the VM's JNI function table with one whose entries check the calling rules, note each
 * breach as a line of text and then forward to the VM's own function. Installation copies the
 * original table, builds the checked one from that copy, and hands it to JVMTI. On each call,
 * enter looks at the state left by earlier calls on the thread, the VM's function runs, and leave
 * updates that state. The notes of all threads gather in one string behind a mutex until
 * takeJniMisuse empties it. Installation has to come first, as the wrappers forward through the
 * copied table.
 */
#ifdef GB_HAVE_JNI
#include "platform/java/JniMisuseCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace gb::test {
namespace {

JNINativeInterface_ vmFunctions;  // the VM's own table, which every checked function forwards to

std::mutex misuseMutex;
std::string misuse;  // not yet taken

// Exceptions in JNI belong to a thread, so this state is kept per thread as well. The pointer
// refers to a name inside a template argument, which lives as long as the program.
thread_local const char* unaskedCall = nullptr;  // the last method call, until its exception is asked for
thread_local int criticalDepth = 0;              // open Get*Critical regions, where no other call may go

void note(std::string line) {
  std::lock_guard lock(misuseMutex);
  misuse += line + '\n';
}

// Says what may come before a function and what it leaves behind. Each entry of the table gets one
// kind, which enter reads before the forwarded call and leave after it.
enum class Kind {
  Plain,             // not while an exception is pending
  ExceptionAllowed,  // the releases, deletes and frames JNI allows with an exception pending
  ExceptionQuery,    // ExceptionCheck and ExceptionOccurred, which answer for the last method call
  CallsMethod,       // a Call*Method: whatever comes next must ask for its exception first
  OpensCritical,     // Get*Critical, which may nest
  ClosesCritical,    // Release*Critical
};

// Applies the rules before a call is forwarded. It only takes notes: the call goes ahead whatever
// was found.
void enter(JNIEnv* env, const char* function, Kind kind) {
  if (kind == Kind::ExceptionQuery) unaskedCall = nullptr;
  // Releases and deletes return here without clearing unaskedCall. Code may therefore delete a
  // reference between a method call and its ExceptionCheck, and the question stays due.
  if (kind == Kind::ExceptionQuery || kind == Kind::ExceptionAllowed || kind == Kind::ClosesCritical) return;
  if (unaskedCall) {
    note(std::string(function) + " called right after " + unaskedCall + " without checking for an exception");
    // Forgetting the name after the note gives one line for one forgotten question, not one for
    // each call that follows.
    unaskedCall = nullptr;
  }
  // Inside a critical region asking the VM is itself a call it forbids.
  if (criticalDepth == 0 && vmFunctions.ExceptionCheck(env))
    note(std::string(function) + " called with an exception pending");
}

// Updates the thread's state after the forwarded call. A failed Get*Critical returns null and
// opens no region, so it must not be counted; the test for a positive depth keeps an unmatched
// release from taking the count below zero.
void leave(const char* function, Kind kind, bool succeeded) {
  if (kind == Kind::CallsMethod) unaskedCall = function;
  if (kind == Kind::OpensCritical && succeeded) ++criticalDepth;
  if (kind == Kind::ClosesCritical && criticalDepth > 0) --criticalDepth;
}

// A string literal cannot be a template argument, but an object of a class with a public char
// array can. This lets every wrapper carry its function's name in its type.
template <size_t N>
struct Name {
  constexpr Name(const char (&text)[N]) { std::copy_n(text, N, chars); }
  char chars[N];
};

// The decltype of a member reached through a pointer is a reference; without it the plain function
// pointer type remains, which the specialization below can match.
template <auto member>
using FunctionOf = std::remove_reference_t<decltype(vmFunctions.*member)>;

// Declared but not defined, so an entry whose type does not fit the specialization, such as a C
// variadic one, fails to compile.
template <Name name, auto member, Kind kind, class Function = FunctionOf<member>>
struct Checked;

// Takes the result and parameter types from the table entry, so that call has exactly the type the
// entry needs. Member, name and kind are all template arguments, since a plain function pointer
// has no room for state.
template <Name name, auto member, Kind kind, class R, class... A>
struct Checked<name, member, kind, R(JNICALL*)(JNIEnv*, A...)> {
  static R JNICALL call(JNIEnv* env, A... args) {
    enter(env, name.chars, kind);
    // A void result cannot be stored in a variable, so the two cases need separate code.
    if constexpr (std::is_void_v<R>) {
      (vmFunctions.*member)(env, args...);
      leave(name.chars, kind, true);
    } else {
      R result = (vmFunctions.*member)(env, args...);
      // R{} is null, zero or false. The comparison matters only to functions that open a critical
      // region; a method that returns 0 is still recorded as a call.
      leave(name.chars, kind, result != R{});
      return result;
    }
  }
};

template <class Function>
struct ResultOf;
template <class R, class... A>
struct ResultOf<R(JNICALL*)(A...)> {
  using type = R;
};

// The variadic functions go to the checked va_list form under their own name.
template <Name name, auto vMember, class Target, class R = typename ResultOf<FunctionOf<vMember>>::type>
R JNICALL variadic(JNIEnv* env, Target target, jmethodID method, ...) {
  // Arguments after "..." cannot be passed on as they are, so they travel as a va_list. The result
  // is held in a variable because va_end has to run after the call and before the return.
  va_list args;
  va_start(args, method);
  if constexpr (std::is_void_v<R>) {
    Checked<name, vMember, Kind::CallsMethod>::call(env, target, method, args);
    va_end(args);
  } else {
    R result = Checked<name, vMember, Kind::CallsMethod>::call(env, target, method, args);
    va_end(args);
    return result;
  }
}

// A separate form is needed because the nonvirtual calls take a class between the object and the
// method.
template <Name name, auto vMember, class R = typename ResultOf<FunctionOf<vMember>>::type>
R JNICALL variadicNonvirtual(JNIEnv* env, jobject object, jclass cls, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  if constexpr (std::is_void_v<R>) {
    Checked<name, vMember, Kind::CallsMethod>::call(env, object, cls, method, args);
    va_end(args);
  } else {
    R result = Checked<name, vMember, Kind::CallsMethod>::call(env, object, cls, method, args);
    va_end(args);
    return result;
  }
}

// The kind is Plain, as for NewObjectV and NewObjectA below, so the next call need not ask first.
// An exception from the constructor is found by the pending check of a later call.
jobject JNICALL variadicNewObject(JNIEnv* env, jclass cls, jmethodID constructor, ...) {
  va_list args;
  va_start(args, constructor);
  jobject made =
      Checked<"NewObject", &JNINativeInterface_::NewObjectV, Kind::Plain>::call(env, cls, constructor, args);
  va_end(args);
  return made;
}

// clang-format off
#define GB_CHECK(f, kind) t.f = Checked<#f, &JNINativeInterface_::f, Kind::kind>::call;
#define GB_PLAIN(f) GB_CHECK(f, Plain)
#define GB_ALLOWED(f) GB_CHECK(f, ExceptionAllowed)
// For T = Int this sets nine entries: CallIntMethod, CallNonvirtualIntMethod and
// CallStaticIntMethod, each in its variadic, V and A forms.
#define GB_CALLS(T) \
  t.Call##T##Method = variadic<"Call" #T "Method", &JNINativeInterface_::Call##T##MethodV, jobject>; \
  GB_CHECK(Call##T##MethodV, CallsMethod) GB_CHECK(Call##T##MethodA, CallsMethod) \
  t.CallNonvirtual##T##Method = variadicNonvirtual<"CallNonvirtual" #T "Method", &JNINativeInterface_::CallNonvirtual##T##MethodV>; \
  GB_CHECK(CallNonvirtual##T##MethodV, CallsMethod) GB_CHECK(CallNonvirtual##T##MethodA, CallsMethod) \
  t.CallStatic##T##Method = variadic<"CallStatic" #T "Method", &JNINativeInterface_::CallStatic##T##MethodV, jclass>; \
  GB_CHECK(CallStatic##T##MethodV, CallsMethod) GB_CHECK(CallStatic##T##MethodA, CallsMethod)
#define GB_FIELDS(T) GB_PLAIN(Get##T##Field) GB_PLAIN(Set##T##Field) GB_PLAIN(GetStatic##T##Field) GB_PLAIN(SetStatic##T##Field)
#define GB_ARRAYS(T) \
  GB_PLAIN(New##T##Array) GB_PLAIN(Get##T##ArrayElements) GB_ALLOWED(Release##T##ArrayElements) \
  GB_PLAIN(Get##T##ArrayRegion) GB_PLAIN(Set##T##ArrayRegion)
// Applies another macro to each of the eight primitive types. Object and Void are added by hand
// where they fit.
#define GB_PRIMITIVES(X) X(Boolean) X(Byte) X(Char) X(Short) X(Int) X(Long) X(Float) X(Double)

// Starts from a copy of the VM's table, so an entry not listed here keeps the VM's pointer.
// Installation relies on this to find the ones left out.
JNINativeInterface_ checkedFunctions() {
  JNINativeInterface_ t = vmFunctions;
  GB_PRIMITIVES(GB_CALLS) GB_CALLS(Object) GB_CALLS(Void)
  GB_PRIMITIVES(GB_FIELDS) GB_FIELDS(Object)
  GB_PRIMITIVES(GB_ARRAYS)
  GB_PLAIN(GetVersion) GB_PLAIN(DefineClass) GB_PLAIN(FindClass) GB_PLAIN(FromReflectedMethod)
  GB_PLAIN(FromReflectedField) GB_PLAIN(ToReflectedMethod) GB_PLAIN(GetSuperclass) GB_PLAIN(IsAssignableFrom)
  GB_PLAIN(ToReflectedField) GB_PLAIN(Throw) GB_PLAIN(ThrowNew) GB_PLAIN(FatalError)
  GB_CHECK(ExceptionOccurred, ExceptionQuery) GB_CHECK(ExceptionCheck, ExceptionQuery)
  GB_ALLOWED(ExceptionDescribe) GB_ALLOWED(ExceptionClear)
  GB_ALLOWED(PushLocalFrame) GB_ALLOWED(PopLocalFrame) GB_PLAIN(NewGlobalRef) GB_ALLOWED(DeleteGlobalRef)
  GB_ALLOWED(DeleteLocalRef) GB_PLAIN(IsSameObject) GB_PLAIN(NewLocalRef) GB_PLAIN(EnsureLocalCapacity)
  GB_PLAIN(AllocObject) GB_PLAIN(GetObjectClass) GB_PLAIN(IsInstanceOf) GB_PLAIN(GetMethodID)
  GB_PLAIN(GetFieldID) GB_PLAIN(GetStaticMethodID) GB_PLAIN(GetStaticFieldID)
  t.NewObject = variadicNewObject;
  GB_PLAIN(NewObjectV) GB_PLAIN(NewObjectA)
  GB_PLAIN(NewString) GB_PLAIN(GetStringLength) GB_PLAIN(GetStringChars) GB_ALLOWED(ReleaseStringChars)
  GB_PLAIN(NewStringUTF) GB_PLAIN(GetStringUTFLength) GB_PLAIN(GetStringUTFChars) GB_ALLOWED(ReleaseStringUTFChars)
  GB_PLAIN(GetStringRegion) GB_PLAIN(GetStringUTFRegion) GB_CHECK(GetStringCritical, OpensCritical) GB_CHECK(ReleaseStringCritical, ClosesCritical)
  GB_PLAIN(GetArrayLength) GB_PLAIN(NewObjectArray) GB_PLAIN(GetObjectArrayElement) GB_PLAIN(SetObjectArrayElement)
  GB_CHECK(GetPrimitiveArrayCritical, OpensCritical) GB_CHECK(ReleasePrimitiveArrayCritical, ClosesCritical)
  GB_PLAIN(RegisterNatives) GB_PLAIN(UnregisterNatives) GB_PLAIN(MonitorEnter) GB_ALLOWED(MonitorExit)
  GB_PLAIN(GetJavaVM) GB_PLAIN(NewWeakGlobalRef) GB_ALLOWED(DeleteWeakGlobalRef)
  GB_PLAIN(NewDirectByteBuffer) GB_PLAIN(GetDirectBufferAddress) GB_PLAIN(GetDirectBufferCapacity)
  GB_PLAIN(GetObjectRefType) GB_PLAIN(GetModule)
  return t;
}
// clang-format on

}  // namespace

// The order matters: vmFunctions must be filled before the checked table is built from it, and the
// wrappers must have it to forward to once the new table is in force.
void installJniMisuseCheck(jvmtiEnv* jvmti) {
  jniNativeInterface* table = nullptr;
  if (jvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE)
    throw std::runtime_error("no JNI function table");
  vmFunctions = *table;
  // JVMTI allocated this table for the caller, so it goes back through Deallocate once it has been
  // copied.
  jvmti->Deallocate(reinterpret_cast<unsigned char*>(table));
  JNINativeInterface_ checked = checkedFunctions();
  // A function the list above forgot would go unchecked: refuse to start instead.
  void* const* before = reinterpret_cast<void* const*>(&vmFunctions);
  void* const* after = reinterpret_cast<void* const*>(&checked);
  // The table holds nothing but pointers, so it can be compared as an array of them. Reserved
  // entries are null and are skipped; any other that is unchanged has no wrapper.
  for (size_t i = 0; i < sizeof(checked) / sizeof(void*); ++i)
    if (before[i] && before[i] == after[i])
      throw std::runtime_error("JNI function " + std::to_string(i) + " has no check");
  // JVMTI copies the table it is given, so the local one may go out of scope.
  if (jvmti->SetJNIFunctionTable(&checked) != JVMTI_ERROR_NONE)
    throw std::runtime_error("no checked JNI functions");
}

// Hands over the notes and leaves an empty string, so each line is reported once.
std::string takeJniMisuse() {
  std::lock_guard lock(misuseMutex);
  return std::exchange(misuse, {});
}

}  // namespace gb::test
#endif
