// Built only when a JDK provides jni.h; see cmake/Jni.cmake.
#ifdef GB_HAVE_JNI
#include "platform/java/JniBridge.h"

#include <jni.h>

#include <limits>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/device/Log.h"
#include "platform/java/JavaTypes.h"
#include "platform/java/JniText.h"

namespace gb {
namespace {

using Reason = JavaError::Reason;

[[noreturn]] void fail(Reason reason, const std::string& message) {
  throw JavaError(reason, "Java: " + message);
}

// The id is the reference's own bits, so a null jobject becomes id 0, which is JObject's null;
// toJni turns it back.
JObject fromJni(jobject object) { return JObject{uint64_t(reinterpret_cast<uintptr_t>(object))}; }

// A local reference that the bridge opened for itself, deleted when the block ends.
class Local {
 public:
  Local(JNIEnv* env, jobject object) : env_(env), object_(object) {}
  // The moved-from object is left null, so just one of the two deletes the reference.
  Local(Local&& other) noexcept : env_(other.env_), object_(std::exchange(other.object_, nullptr)) {}
  Local& operator=(Local&&) = delete;
  ~Local() {
    if (object_) env_->DeleteLocalRef(object_);
  }
  jobject get() const { return object_; }
  jclass cls() const { return static_cast<jclass>(object_); }
  // Gives up ownership without deleting; the caller must track the reference or delete it.
  jobject release() { return std::exchange(object_, nullptr); }

 private:
  JNIEnv* env_;
  jobject object_;
};

std::string joined(const std::vector<std::string>& types) {
  std::string s;
  for (auto& t : types) s += (s.empty() ? "" : ", ") + t;
  return s;
}

// The exception classes that mean a lookup found nothing.
bool meansMissing(Reason reason, const std::string& exceptionClass) {
  switch (reason) {
    case Reason::NoClass:
      return exceptionClass == "java.lang.NoClassDefFoundError" ||
             exceptionClass == "java.lang.ClassNotFoundException";
    case Reason::NoMethod:
      return exceptionClass == "java.lang.NoSuchMethodError";
    case Reason::NoField:
      return exceptionClass == "java.lang.NoSuchFieldError";
    // Reasons that belong to no lookup, such as Threw, get here, so their exceptions are reported
    // as thrown and not as something missing.
    default:
      return false;
  }
}

}  // namespace

struct JniBridge::Impl {
  Impl(JNIEnv* e, jobject classLoader) : env(e) {
    if (!env) throw Error("Java bridge: no JNIEnv");
    // A constructor that throws never gets its destructor run, so the global references made up to
    // that point have to be released here.
    try {
      lookUpHelpers(classLoader);
    } catch (...) {
      releaseHelpers();
      throw;
    }
  }

  ~Impl() { releaseHelpers(); }

  // The order matters: Class comes first because getName is looked up on it, and the error texts
  // in checkException depend on getName and getMessage. An exception raised before getName is
  // found is reported as "an unnamed exception" with Reason::Threw, since its class cannot be
  // compared.
  void lookUpHelpers(jobject classLoader) {
    classClass = globalClass("java/lang/Class");
    stringClass = globalClass("java/lang/String");
    Local throwable(env, env->FindClass("java/lang/Throwable"));
    checkException(Reason::NoClass, "class java.lang.Throwable");
    classGetName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    checkException(Reason::NoMethod, "java.lang.Class.getName()");
    // The method ID stays valid after the local reference to Throwable is gone, because an ID
    // lives as long as its class stays loaded.
    throwableGetMessage = env->GetMethodID(throwable.cls(), "getMessage", "()Ljava/lang/String;");
    checkException(Reason::NoMethod, "java.lang.Throwable.getMessage()");
    if (classLoader) {
      Local loaderClass(env, env->FindClass("java/lang/ClassLoader"));
      checkException(Reason::NoClass, "class java.lang.ClassLoader");
      if (!env->IsInstanceOf(classLoader, loaderClass.cls()))
        fail(Reason::BadArgument, "the bridge's class loader is no java.lang.ClassLoader");
      loadClass = env->GetMethodID(loaderClass.cls(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
      checkException(Reason::NoMethod, "java.lang.ClassLoader.loadClass(java.lang.String)");
      // The caller's reference may be a local one that ends with its native frame, while the
      // loader is needed for as long as the bridge lives.
      loader = env->NewGlobalRef(classLoader);
    }
  }

  // Each field is tested on its own because setup can stop at any step, and each is nulled as it
  // is deleted, so a second run does nothing.
  void releaseHelpers() {
    if (loader) env->DeleteGlobalRef(std::exchange(loader, nullptr));
    if (stringClass) env->DeleteGlobalRef(std::exchange(stringClass, nullptr));
    if (classClass) env->DeleteGlobalRef(std::exchange(classClass, nullptr));
  }

  // Only the global reference outlives this function. The check comes before NewGlobalRef, because
  // JNI forbids most calls while an exception is pending.
  jclass globalClass(const char* name) {
    Local local(env, env->FindClass(name));
    checkException(Reason::NoClass, std::string("class ") + name);
    return static_cast<jclass>(env->NewGlobalRef(local.get()));
  }

  // A JNIEnv is valid only on its own thread, so operations call this before they touch env. It
  // throws, which is why the noexcept deleteRef makes its own comparison.
  void checkThread() const {
    if (std::this_thread::get_id() != owner)
      throw Error("Java bridge used from a thread other than the one it belongs to");
  }

  // Returns when no Java exception is pending; otherwise clears it and throws it as a JavaError.
  // `what` names the operation: "no <what>" for a lookup that found nothing, "<what> threw ...".
  void checkException(Reason lookup, const std::string& what) {
    if (!env->ExceptionCheck()) return;
    Local thrown(env, env->ExceptionOccurred());
    // The exception must be fetched before it is cleared, and cleared before GetObjectClass and
    // the describing calls below, which may not run while it is pending.
    env->ExceptionClear();
    Local thrownClass(env, env->GetObjectClass(thrown.get()));
    std::string cls = nameOf(thrownClass.cls()).value_or("an unnamed exception");
    std::optional<std::string> message;
    // A null message is left out, colon included. During setup throwableGetMessage may still be
    // null, and then only the class is named.
    if (throwableGetMessage) message = quietString(env->CallObjectMethod(thrown.get(), throwableGetMessage));
    std::string detail = cls + (message ? ": " + *message : "");
    // With lookup NoMethod and what "method a.B.c(int) returning void", a NoSuchMethodError with
    // message "c" gives "no method a.B.c(int) returning void (java.lang.NoSuchMethodError: c)".
    // Any other exception during the same lookup, such as one from a static initializer, falls
    // through to Threw.
    if (meansMissing(lookup, cls)) fail(lookup, "no " + what + " (" + detail + ")");
    fail(Reason::Threw, what + " threw " + detail);
  }

  // The text of a String that a describing call returned; a failure of that call is dropped,
  // since it only describes another failure.
  std::optional<std::string> quietString(jobject s) {
    // Takes over the reference before the first return, so callers can pass a call's result
    // straight in.
    Local guard(env, s);
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      return std::nullopt;
    }
    if (!s) return std::nullopt;
    // The length counts UTF-16 units, not characters, and the region copy leaves no buffer to hand
    // back to the VM. It also keeps clear of the modified UTF-8 that JNI's UTF functions use.
    std::u16string text(size_t(env->GetStringLength(static_cast<jstring>(s))), u'\0');
    env->GetStringRegion(static_cast<jstring>(s), 0, jsize(text.size()),
                         reinterpret_cast<jchar*>(text.data()));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      return std::nullopt;
    }
    return utf8FromUtf16(text);
  }

  std::optional<std::string> nameOf(jclass cls) {
    if (!classGetName) return std::nullopt;  // only while the bridge sets itself up
    return quietString(env->CallObjectMethod(cls, classGetName));
  }

  // Unlike quietString, this leaves the reference to its caller to delete and throws when the copy
  // fails, because here the text is the result itself. A null String becomes nullopt, which stays
  // distinct from an empty one.
  std::optional<std::string> readString(jobject s, const std::string& what) {
    if (!s) return std::nullopt;
    auto js = static_cast<jstring>(s);
    std::u16string text(size_t(env->GetStringLength(js)), u'\0');
    env->GetStringRegion(js, 0, jsize(text.size()), reinterpret_cast<jchar*>(text.data()));
    checkException(Reason::Threw, what);
    return utf8FromUtf16(text);
  }

  // Returns a local reference that the caller must own at once. The length is passed explicitly,
  // so the text needs no terminating zero, and it is checked first because jsize is a signed
  // 32-bit count.
  jstring newString(std::string_view text, const std::string& what) {
    std::u16string utf16 = utf16FromUtf8(text);
    if (utf16.size() > size_t(std::numeric_limits<jsize>::max()))
      fail(Reason::BadArgument, what + ": text too long");
    jstring s = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), jsize(utf16.size()));
    checkException(Reason::Threw, what);
    return s;
  }

  // A class by its name in source form; a new local reference.
  Local findClass(std::string_view className) {
    std::string slashed;
    // The conversion also runs when a loader is set and the slashed form goes unused, since it
    // rejects malformed names. Its plain Error is turned into NoClass, so callers see one reason
    // for a bad name and for a missing class.
    try {
      slashed = jniClassName(className);
    } catch (const Error& e) {
      fail(Reason::NoClass, "no class: " + std::string(e.what()));
    }
    std::string what = "class " + std::string(className);
    if (!loader) {
      Local cls(env, env->FindClass(slashed.c_str()));
      checkException(Reason::NoClass, what);
      return cls;
    }
    // loadClass expects the dotted name, "android.content.Intent", where FindClass wants
    // "android/content/Intent".
    Local name(env, newString(className, what));
    Local cls(env, env->CallObjectMethod(loader, loadClass, name.get()));
    checkException(Reason::NoClass, what);
    return cls;
  }

  // The class of a declared parameter type: arrays by their descriptor, as FindClass wants them.
  Local declaredClass(const std::string& typeName) {
    // Both users of prepare build the method signature first, so a malformed type name has already
    // failed there as BadArgument. "java.lang.String[]" gives "[Ljava/lang/String;", which goes to
    // FindClass even with a loader, because loadClass does not take array names.
    std::string descriptor = jniDescriptor(typeName);
    if (descriptor.front() != '[') return findClass(typeName);
    Local cls(env, env->FindClass(descriptor.c_str()));
    checkException(Reason::NoClass, "class " + typeName);
    return cls;
  }

  std::string classNameOf(jobject object) {
    Local cls(env, env->GetObjectClass(object));
    return nameOf(cls.cls()).value_or("an object");
  }

  // The VM's reference behind a handle that this bridge handed out; null passes as null when
  // allowed.
  jobject use(JObject object, bool nullable, const std::string& what) {
    if (object.isNull()) {
      if (nullable) return nullptr;
      fail(Reason::BadReference, what + " on a null reference");
    }
    jobject j = toJni(object);
    // The handle is only compared with the table's keys here, so an unknown one is turned down
    // before any JNI function sees it.
    if (!refs.count(j))
      fail(Reason::BadReference,
           what + ": reference " + std::to_string(object.id) + " was deleted or never made here");
    return j;
  }

  jclass useClass(JObject cls, const std::string& what) {
    jobject j = use(cls, false, what);
    // JNI does not check this itself: an ordinary object passed as a jclass would be undefined
    // behaviour in the lookups that follow.
    if (!env->IsInstanceOf(j, classClass))
      fail(Reason::BadArgument, what + " on a " + classNameOf(j) + ", not a class");
    return static_cast<jclass>(j);
  }

  // Takes ownership of a reference on the caller's behalf. The kind is kept because local and
  // global references need different JNI delete functions. Null is not tracked and comes back as
  // the null handle.
  JObject handOut(jobject object, RefKind kind) {
    if (!object) return {};
    refs.emplace(object, kind);
    return fromJni(object);
  }

  // The values hold raw references that the temporaries own, so the whole object must stay alive
  // until the Java call has returned.
  struct Prepared {
    std::vector<jvalue> values;
    std::vector<Local> temporaries;  // Strings and arrays made for the call
  };

  // Converts the arguments to jvalues and checks references against their declared types, because
  // the JNI call functions do not do so. If an argument fails, the temporaries made for earlier
  // ones are deleted as the exception unwinds.
  Prepared prepare(const JArgs& args, const std::string& where) {
    Prepared p;
    p.values.resize(args.size());
    // An argument needs at most one temporary, so the vector never has to grow while it is filled.
    p.temporaries.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      const JArg& a = args[i];
      std::string type = a.typeName();
      std::string position = where + ", argument " + std::to_string(i + 1);
      jvalue& v = p.values[i];
      const auto& value = a.value();
      if (auto* text = std::get_if<std::string>(&value)) {
        // Text retyped with as() must name a type a String can be assigned to:
        // java.lang.CharSequence passes, java.lang.Integer is refused. Plain text skips the class
        // lookup.
        if (type != "java.lang.String") {
          Local declared = declaredClass(type);
          if (!env->IsAssignableFrom(stringClass, declared.cls()))
            fail(Reason::BadArgument, position + ": a String is not a " + type);
        }
        p.temporaries.emplace_back(env, newString(*text, position));
        v.l = p.temporaries.back().get();
      } else if (auto* i32 = std::get_if<int32_t>(&value)) {
        v.i = *i32;
      } else if (auto* i64 = std::get_if<int64_t>(&value)) {
        v.j = *i64;
      } else if (auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) {
        jsize n = arrayLength(bytes->size(), position);
        jbyteArray array = env->NewByteArray(n);
        checkException(Reason::Threw, position);
        // The array gets its owner before the copy, so a failure in the next check still deletes
        // it.
        p.temporaries.emplace_back(env, array);
        // Java bytes are signed, so the bits are kept and the reading changes: 200 arrives as -56.
        env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes->data()));
        checkException(Reason::Threw, position);
        v.l = array;
      } else if (auto* longs = std::get_if<std::vector<int64_t>>(&value)) {
        jsize n = arrayLength(longs->size(), position);
        jlongArray array = env->NewLongArray(n);
        checkException(Reason::Threw, position);
        p.temporaries.emplace_back(env, array);
        env->SetLongArrayRegion(array, 0, n, reinterpret_cast<const jlong*>(longs->data()));
        checkException(Reason::Threw, position);
        v.l = array;
      } else {
        std::string descriptor = jniDescriptor(type);
        // The signature decides which jvalue member the VM reads, so a reference declared as "int"
        // would have its bits taken for a number. Only class and array descriptors may go on.
        if (descriptor.front() != 'L' && descriptor.front() != '[')
          fail(Reason::BadArgument, position + ": a reference cannot be passed as " + type);
        jobject object = use(std::get<JObject>(value), true, position);
        // Null fits every reference type, so neither a class lookup nor an instance check is
        // needed for it.
        if (object) {
          Local declared = declaredClass(type);
          if (!env->IsInstanceOf(object, declared.cls()))
            fail(Reason::BadArgument, position + ": a " + classNameOf(object) + " is not a " + type);
        }
        // The caller still owns this reference, so it is not added to the temporaries.
        v.l = object;
      }
    }
    return p;
  }

  static jsize arrayLength(size_t n, const std::string& position) {
    if (n > size_t(std::numeric_limits<jsize>::max()))
      fail(Reason::BadArgument, position + ": array too long");
    return jsize(n);
  }

  JNIEnv* env;
  // Set while Impl is constructed, so the thread that creates the bridge becomes its owner and
  // must be the one env belongs to.
  std::thread::id owner = std::this_thread::get_id();
  jclass classClass = nullptr;
  jclass stringClass = nullptr;
  jmethodID classGetName = nullptr;
  jmethodID throwableGetMessage = nullptr;
  // Null when the bridge was made without a class loader; findClass takes that as the sign to use
  // FindClass. loadClass is set before it, so a non-null loader implies a usable method ID.
  jobject loader = nullptr;
  jmethodID loadClass = nullptr;
  std::unordered_map<jobject, RefKind> refs;  // what the bridge handed out
};

JniBridge::JniBridge(JNIEnv_* env, _jobject* classLoader) : impl_(std::make_unique<Impl>(env, classLoader)) {}

// Impl is destroyed only after this body, so env and the table still work here. A JavaRef keeps a
// plain pointer to its bridge, so handles must be gone or reset before the bridge is.
JniBridge::~JniBridge() {
  if (impl_->refs.empty()) return;
  Log::error("Java bridge: " + std::to_string(impl_->refs.size()) +
             " references still open at its end; deleted");
  if (std::this_thread::get_id() != impl_->owner) return;  // the VM forbids it; they stay
  for (auto [object, kind] : impl_->refs) {
    if (kind == RefKind::Local)
      impl_->env->DeleteLocalRef(object);
    else
      impl_->env->DeleteGlobalRef(object);
  }
}

size_t JniBridge::liveReferences() const { return impl_->refs.size(); }

size_t JniBridge::liveGlobalReferences() const {
  size_t n = 0;
  for (auto& r : impl_->refs) n += r.second == RefKind::Global;
  return n;
}

// Two references to one object can have different ids, so comparing JObjects cannot answer this;
// the VM has to. Null is accepted on both sides, and two nulls count as the same.
bool JniBridge::isSameObject(JObject a, JObject b) {
  impl_->checkThread();
  jobject ja = impl_->use(a, true, "isSameObject");
  jobject jb = impl_->use(b, true, "isSameObject");
  return impl_->env->IsSameObject(ja, jb);
}

void JniBridge::deleteRef(JObject object, RefKind kind) noexcept {
  if (object.isNull()) return;
  // Compared by hand and logged, since an exception leaving a noexcept function would end the
  // program. The entry stays in the table and still counts as live.
  if (std::this_thread::get_id() != impl_->owner) {
    Log::error("Java bridge: reference " + std::to_string(object.id) +
               " deleted from a foreign thread; kept");
    return;
  }
  auto it = impl_->refs.find(toJni(object));
  // The kind must match as well: deleting a global reference as a local one is refused, and the
  // entry stays as it was.
  if (it == impl_->refs.end() || it->second != kind) {
    Log::error("Java bridge: delete of an unknown reference " + std::to_string(object.id));
    return;
  }
  if (kind == RefKind::Local)
    impl_->env->DeleteLocalRef(it->first);
  else
    impl_->env->DeleteGlobalRef(it->first);
  // Erased last, because the delete calls above read the reference out of this entry.
  impl_->refs.erase(it);
}

JObject JniBridge::doFindClass(std::string_view className) {
  impl_->checkThread();
  // release() keeps the local from being deleted at the end of the statement; from here the table
  // tracks it until deleteRef.
  return impl_->handOut(impl_->findClass(className).release(), RefKind::Local);
}

JObject JniBridge::doNewObject(std::string_view className, const JArgs& args) {
  impl_->checkThread();
  Impl& m = *impl_;
  std::vector<std::string> types;
  for (auto& a : args) types.push_back(a.typeName());
  std::string where = "constructor " + std::string(className) + "(" + joined(types) + ")";
  // The class is resolved before the signature is built, so a wrong class name is reported as
  // NoClass even when an argument type is malformed too.
  Local cls = m.findClass(className);
  std::string signature;
  try {
    // JNI treats constructors as methods named <init> that return void: a String and an int give
    // "(Ljava/lang/String;I)V".
    signature = jniMethodSignature(types, "void");
  } catch (const Error& e) {
    fail(Reason::BadArgument, where + ": " + e.what());
  }
  Impl::Prepared p = m.prepare(args, where);
  jmethodID ctor = m.env->GetMethodID(cls.cls(), "<init>", signature.c_str());
  m.checkException(Reason::NoMethod, where);
  // A constructor that throws leaves a local reference to the half-made object behind that the
  // call never returns (HotSpot does), so the call gets a frame of its own.
  if (m.env->PushLocalFrame(1) != JNI_OK) {
    m.checkException(Reason::Threw, where);
    fail(Reason::Threw, where + ": no local frame");
  }
  // PopLocalFrame frees the locals made in the frame and carries the new object over to the outer
  // one as a fresh reference. It may run with an exception pending, so the check waits until after
  // it; checking sooner would open the exception's references inside the frame and leave it pushed
  // on a throw.
  jobject made = m.env->PopLocalFrame(m.env->NewObjectA(cls.cls(), ctor, p.values.data()));
  m.checkException(Reason::Threw, where);
  return m.handOut(made, RefKind::Local);
}

JResult JniBridge::doCall(JObject target, bool isStatic, std::string_view method, const JType& result,
                          const JArgs& args) {
  impl_->checkThread();
  Impl& m = *impl_;
  JNIEnv* env = m.env;
  std::string name(method);
  std::vector<std::string> types;
  for (auto& a : args) types.push_back(a.typeName());
  std::string call = (isStatic ? "static call of " : "call of ") + name;

  jobject self = nullptr;
  // For a static call cls is the caller's own reference and must not be deleted here, so this
  // stays empty.
  std::optional<Local> ownClass;  // an instance call's class, opened here
  jclass cls = nullptr;
  if (isStatic) {
    cls = m.useClass(target, call);
  } else {
    self = m.use(target, false, call);
    // The lookup starts at the object's runtime class and GetMethodID also searches its
    // superclasses, so inherited methods are found.
    ownClass.emplace(env, env->GetObjectClass(self));
    cls = ownClass->cls();
  }
  std::string where = m.nameOf(cls).value_or("?") + "." + name + "(" + joined(types) + ")";
  std::string signature;
  try {
    // The result type is part of the match: a method declared to return CharSequence is not found
    // when a String is asked for.
    signature = jniMethodSignature(types, result.name());
  } catch (const Error& e) {
    fail(Reason::BadArgument, where + ": " + e.what());
  }
  Impl::Prepared p = m.prepare(args, where);  // checks the arguments' types first
  jmethodID id = isStatic ? env->GetStaticMethodID(cls, name.c_str(), signature.c_str())
                          : env->GetMethodID(cls, name.c_str(), signature.c_str());
  m.checkException(Reason::NoMethod, std::string(isStatic ? "static " : "") + "method " + where +
                                         " returning " + result.name());
  const jvalue* a = p.values.data();
  // p and ownClass live until the function returns, so the argument references hold throughout the
  // call. In each case the exception check precedes any use of the result, which means nothing
  // when the method threw.
  switch (result.kind) {
    case JType::Kind::Void:
      isStatic ? env->CallStaticVoidMethodA(cls, id, a) : env->CallVoidMethodA(self, id, a);
      m.checkException(Reason::Threw, where);
      return std::monostate{};
    case JType::Kind::Boolean: {
      jboolean b =
          isStatic ? env->CallStaticBooleanMethodA(cls, id, a) : env->CallBooleanMethodA(self, id, a);
      m.checkException(Reason::Threw, where);
      return b != JNI_FALSE;
    }
    case JType::Kind::Int: {
      jint i = isStatic ? env->CallStaticIntMethodA(cls, id, a) : env->CallIntMethodA(self, id, a);
      m.checkException(Reason::Threw, where);
      return int32_t(i);
    }
    case JType::Kind::String: {
      // Java's String is read into a C++ string, and its reference is deleted on return, so
      // callers get nothing to release.
      Local s(env, isStatic ? env->CallStaticObjectMethodA(cls, id, a) : env->CallObjectMethodA(self, id, a));
      m.checkException(Reason::Threw, where);
      return m.readString(s.get(), where);
    }
    case JType::Kind::Object: {
      Local o(env, isStatic ? env->CallStaticObjectMethodA(cls, id, a) : env->CallObjectMethodA(self, id, a));
      m.checkException(Reason::Threw, where);
      // Ownership moves to the table only after the check has passed; a null result becomes the
      // null handle.
      return m.handOut(o.release(), RefKind::Local);
    }
  }
  return std::monostate{};
}

JResult JniBridge::doGetStaticField(JObject cls, std::string_view field, const JType& type) {
  impl_->checkThread();
  Impl& m = *impl_;
  JNIEnv* env = m.env;
  std::string name(field);
  jclass c = m.useClass(cls, "static field " + name + " read");
  std::string where = "static field " + m.nameOf(c).value_or("?") + "." + name + " of type " + type.name();
  // This needs its own test, because jniDescriptor accepts "void" and would return "V".
  if (type.kind == JType::Kind::Void) fail(Reason::BadArgument, where + ": a field has a type");
  std::string descriptor;
  try {
    descriptor = jniDescriptor(type.name());
  } catch (const Error& e) {
    fail(Reason::BadArgument, where + ": " + e.what());
  }
  // Looking up a static field initializes its class if that has not happened yet, so an exception
  // from a static initializer can show up here; it is reported as Threw, not NoField.
  jfieldID id = env->GetStaticFieldID(c, name.c_str(), descriptor.c_str());
  m.checkException(Reason::NoField, where);
  switch (type.kind) {
    case JType::Kind::Boolean:
      // Reading a field through a valid ID raises no Java exception, so no check follows the
      // reads.
      return env->GetStaticBooleanField(c, id) != JNI_FALSE;
    case JType::Kind::Int:
      return int32_t(env->GetStaticIntField(c, id));
    case JType::Kind::String: {
      Local s(env, env->GetStaticObjectField(c, id));
      return m.readString(s.get(), where);
    }
    case JType::Kind::Object:
      return m.handOut(env->GetStaticObjectField(c, id), RefKind::Local);
    case JType::Kind::Void:
      break;
  }
  return std::monostate{};
}

// Accepts a local or a global reference and leaves it open: the new one is tracked separately, and
// each needs its own delete. Null gives the null handle.
JObject JniBridge::doNewGlobalRef(JObject object) {
  impl_->checkThread();
  jobject local = impl_->use(object, true, "newGlobalRef");
  if (!local) return {};
  jobject global = impl_->env->NewGlobalRef(local);
  // NewGlobalRef reports failure by returning null, which handOut would otherwise pass on as an
  // ordinary null handle.
  if (!global) fail(Reason::Refused, "the VM made no global reference");
  return impl_->handOut(global, RefKind::Global);
}

}  // namespace gb
#endif
