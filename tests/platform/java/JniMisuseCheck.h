#pragma once
#ifdef GB_HAVE_JNI
#include <jni.h>
#include <jvmti.h>

#include <string>

namespace gb::test {

// A checking layer under every JNI function of the VM, the rules of -Xcheck:jni in our own code, so
// that they hold whether or not a JDK build prints its warnings: a call made while an exception
// is pending (other than the few that JNI allows then), and a call right after a call into Java
// that did not first ask for its exception, are noted with the functions' names.
void installJniMisuseCheck(jvmtiEnv* jvmti);
std::string takeJniMisuse();  // one line per misuse noted since the last call, on any thread

}  // namespace gb::test
#endif
