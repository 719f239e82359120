/*
 * Runs the bridge against a real JVM, and then the test session's own checks against code that
 * breaks JNI's rules on purpose. The bridge tests share a fixture that holds one session and its
 * bridge, and they call JDK classes and doubles of Android ones. Failing operations go through a
 * table, so that every case is also checked for a cleared exception and for unchanged reference
 * counts. The last tests use the raw JNIEnv, because the bridge would not let them leave
 * references open or exceptions unasked for. Without GB_HAVE_JNI nothing here is compiled.
 */
#ifdef GB_HAVE_JNI
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

#include "platform/device/Log.h"
#include "platform/java/JniTestVm.h"

namespace gb {
namespace {

// Members are built in the order of their declaration, so the session must stay above the
// reference to its bridge. Each test gets a new session, whose destructor adds a failure if the
// test left local references open or the VM complained.
class JniBridgeTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so it is emptied here: a test that counts lines, such as the
  // one expecting exactly two, must see only its own.
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override { Log::setEcho(true); }

  test::JniSession jni;
  JniBridge& java = jni.bridge();
};

TEST_F(JniBridgeTest, ArgumentsAndResultsCrossAsTheirJavaTypes) {
  {
    // The inner block ends before the count of live references is taken, so every LocalRef in it
    // has released its reference by then and the count must be zero.
    LocalRef integer = java.findClass("java.lang.Integer");
    LocalRef arrays = java.findClass("java.util.Arrays");
    LocalRef longs = java.findClass("java.lang.Long");
    LocalRef booleans = java.findClass("java.lang.Boolean");
    LocalRef strings = java.findClass("java.lang.String");
    LocalRef system = java.findClass("java.lang.System");
    EXPECT_EQ(java.callStaticInt(integer.get(), "parseInt", {"-42"}), -42);
    // The lowest 64-bit value shows that no bits are lost on the way; its magnitude does not fit a
    // positive int64_t.
    EXPECT_EQ(java.callStaticString(longs.get(), "toString", {std::numeric_limits<int64_t>::min()}),
              "-9223372036854775808");
    // Java's byte runs from -128 to 127, so 128 comes out as 128 - 256 = -128 and 255 as 255 - 256
    // = -1.
    EXPECT_EQ(java.callStaticString(arrays.get(), "toString", {std::vector<uint8_t>{0, 127, 128, 255}}),
              "[0, 127, -128, -1]")
        << "bytes keep their bits, as Java's signed bytes";
    EXPECT_EQ(java.callStaticString(arrays.get(), "toString",
                                    {std::vector<int64_t>{1, -2, std::numeric_limits<int64_t>::max()}}),
              "[1, -2, 9223372036854775807]");
    EXPECT_EQ(java.callStaticString(arrays.get(), "toString", {std::vector<int64_t>{}}), "[]");
    EXPECT_TRUE(java.callStaticBoolean(booleans.get(), "parseBoolean", {"TRUE"}));
    EXPECT_FALSE(java.callStaticBoolean(booleans.get(), "parseBoolean", {nullptr})) << "a null String";
    // A null String result arrives as nullopt, which keeps it apart from an empty string.
    EXPECT_EQ(java.callStaticString(system.get(), "getProperty", {"gb.no.such.property"}), std::nullopt);
    // JNI looks a method up by its exact parameter types. String.valueOf has a form for Object but
    // none for String, so the argument must be declared as Object to be found.
    EXPECT_EQ(java.callStaticString(strings.get(), "valueOf", {JArg("as Object").as("java.lang.Object")}),
              "as Object");
    EXPECT_FALSE(java.getStaticObject(system.get(), "out", "java.io.PrintStream").isNull());

    LocalRef intent = java.findClass("android.content.Intent");
    EXPECT_EQ(java.getStaticString(intent.get(), "ACTION_SEND"), "android.intent.action.SEND");
    EXPECT_FALSE(java.findClass("android.provider.MediaStore$Images$Media").isNull()) << "nested by $";
  }
  EXPECT_EQ(java.liveReferences(), 0u);
}

TEST_F(JniBridgeTest, TextBeyondTheBasicPlaneAndNulRoundTrip) {
  // The four escaped bytes are one character in UTF-8 but two chars in Java. The NUL is appended
  // as a char, because a literal turned into std::string would end at it.
  const std::string text = std::string("Привет \xF0\x9F\x91\x8B") + '\0' + "!";
  LocalRef builder = java.newObject("java.lang.StringBuilder", {text});
  EXPECT_EQ(java.callInt(builder.get(), "length"), 11) << "7 letters, a surrogate pair, NUL and !";
  EXPECT_EQ(java.callString(builder.get(), "toString"), text);
  // append returns the builder itself, so this is a second local reference to the same object, and
  // both have to be released.
  LocalRef same = java.callObject(builder.get(), "append", "java.lang.StringBuilder", {"+"});
  EXPECT_TRUE(java.isSameObject(same.get(), builder.get()));
  EXPECT_EQ(java.callString(builder.get(), "toString"), text + "+");
  // The global reference is made while a local one still holds the object. After both resets it is
  // the one reference through which the test reaches the builder, whose 11 chars plus the "+" make
  // 12.
  GlobalRef kept = java.newGlobalRef(builder.get());
  builder.reset();
  same.reset();
  EXPECT_EQ(java.liveGlobalReferences(), 1u);
  EXPECT_EQ(java.callInt(kept.get(), "length"), 12) << "a global reference outlives the local ones";
}

// One row of a failure table: run must throw a JavaError with this reason, and its text must
// contain each of the mentions. The field what labels the row in the test output.
struct FailureCase {
  const char* what;
  std::function<void(JniBridge&)> run;
  JavaError::Reason reason;
  std::vector<const char*> mentions;  // parts the message must name
};

// Runs each case and checks both the error and the state it leaves behind. A pending exception or
// a leftover reference would disturb the cases after it, so both are checked per case and not once
// at the end.
void expectFailures(JniBridge& java, JNIEnv* env, const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Two counts are compared: the bridge's own, and the VM's from a walk over its roots. A
    // reference that the bridge created but never recorded would show up only in the second.
    size_t before = java.liveReferences();
    size_t vmBefore = test::JniTestVm::localReferences();
    try {
      c.run(java);
      // This records a failure without leaving the function, so the state checks after the catch
      // still run.
      ADD_FAILURE() << "no JavaError";
    } catch (const JavaError& e) {
      EXPECT_EQ(e.reason(), c.reason) << e.what();
      for (const char* part : c.mentions)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_FALSE(env->ExceptionCheck()) << "the Java exception is cleared";
    EXPECT_EQ(java.liveReferences(), before);
    EXPECT_EQ(test::JniTestVm::localReferences(), vmBefore) << "counted by the VM";
  }
}

// Goes through the failures that come from the VM's side: lookups that find nothing and Java code
// that throws. The messages must give the Java names and parameter types of what was asked for,
// and mostly the Java exception too.
TEST_F(JniBridgeTest, MissingClassesMembersAndThrownExceptionsNameWhatFailed) {
  using R = JavaError::Reason;
  LocalRef builder = java.newObject("java.lang.StringBuilder");
  LocalRef intent = java.findClass("android.content.Intent");
  LocalRef system = java.findClass("java.lang.System");
  LocalRef factory = java.findClass("android.graphics.BitmapFactory");
  // The cases capture these plain handles by value; the LocalRefs above own the references and
  // stay alive until the whole table has run.
  JObject b = builder.get(), i = intent.get(), s = system.get(), f = factory.get();
  // JNI matches a member by name and full descriptor, and keeps static and instance members apart.
  // That is why a wrong result type, a wrong field type or a static call to an instance method are
  // all reported as a missing member.
  expectFailures(
      java, jni.env(),
      {
          {"missing class",
           [](JniBridge& j) { j.findClass("org.glimmerbox.Missing"); },
           R::NoClass,
           {"org.glimmerbox.Missing", "java.lang.NoClassDefFoundError"}},
          {"missing nested class",
           [](JniBridge& j) { j.findClass("android.provider.MediaStore$Videos"); },
           R::NoClass,
           {"MediaStore$Videos"}},
          {"malformed class name",
           [](JniBridge& j) { j.findClass("android/content/Intent"); },
           R::NoClass,
           {"android/content/Intent"}},
          {"missing constructor",
           [](JniBridge& j) { j.newObject("java.lang.StringBuilder", {int64_t(1)}); },
           R::NoMethod,
           {"constructor java.lang.StringBuilder(long)", "java.lang.NoSuchMethodError"}},
          {"missing method",
           [b](JniBridge& j) { j.callInt(b, "fly", {int32_t(1)}); },
           R::NoMethod,
           {"java.lang.StringBuilder.fly(int)", "java.lang.NoSuchMethodError"}},
          {"method of another result type",
           [b](JniBridge& j) { j.callString(b, "length"); },
           R::NoMethod,
           {"length()", "returning java.lang.String"}},
          {"instance method called as static",
           [i](JniBridge& j) { j.callStaticVoid(i, "setType", {"x"}); },
           R::NoMethod,
           {"static method android.content.Intent.setType(java.lang.String)"}},
          {"missing field",
           [i](JniBridge& j) { j.getStaticString(i, "EXTRA_NOPE"); },
           R::NoField,
           {"android.content.Intent.EXTRA_NOPE", "java.lang.NoSuchFieldError"}},
          {"field of another type",
           [s](JniBridge& j) { j.getStaticObject(s, "out", "java.lang.String"); },
           R::NoField,
           {"java.lang.System.out"}},
          {"exception with a message",
           [](JniBridge& j) {
             // This reference is still held when the call below throws. Unwinding releases it
             // before the counts are compared.
             LocalRef integer = j.findClass("java.lang.Integer");
             j.callStaticInt(integer.get(), "parseInt", {"x"});
           },
           R::Threw,
           {"java.lang.Integer.parseInt(java.lang.String) threw java.lang.NumberFormatException: For input "
            "string: \"x\""}},
          {"exception without a message",
           [f](JniBridge& j) {
             // The array has two bytes while the call asks for nine from offset 0, so the decoder
             // throws. This exception has no message, so the mentioned text ends with the class
             // name.
             j.callStaticObject(f, "decodeByteArray", "android.graphics.Bitmap",
                                {std::vector<uint8_t>{1, 2}, int32_t(0), int32_t(9)});
           },
           R::Threw,
           {"decodeByteArray(byte[], int, int) threw java.lang.ArrayIndexOutOfBoundsException"}},
          {"exception from a constructor",
           [](JniBridge& j) { j.newObject("java.lang.StringBuilder", {int32_t(-1)}); },
           R::Threw,
           {"constructor java.lang.StringBuilder(int) threw java.lang.NegativeArraySizeException"}},
      });
}

// These mistakes are caught by the bridge itself. Passed on to JNI, a deleted or wrongly typed
// reference would be undefined behaviour and not an exception that could be caught.
TEST_F(JniBridgeTest, BadReferencesAndArgumentsAreRefusedBeforeTheVmSeesThem) {
  using R = JavaError::Reason;
  LocalRef builder = java.newObject("java.lang.StringBuilder");
  LocalRef intent = java.newObject("android.content.Intent");
  JObject b = builder.get(), i = intent.get();
  // The LocalRef is a temporary and releases its reference at the end of this statement, so the
  // handle copied from it names something that is already gone.
  JObject deleted = java.newObject("java.lang.StringBuilder").get();  // the temporary is gone at once
  expectFailures(
      java, jni.env(),
      {
          {"null target", [](JniBridge& j) { j.callInt(JObject{}, "length"); }, R::BadReference, {"length"}},
          {"deleted reference",
           [deleted](JniBridge& j) { j.callInt(deleted, "length"); },
           R::BadReference,
           {"was deleted"}},
          {"static call on an object",
           [b](JniBridge& j) { j.callStaticInt(b, "parseInt", {"1"}); },
           R::BadArgument,
           {"java.lang.StringBuilder, not a class"}},
          {"object of the wrong class",
           [i, b](JniBridge& j) {
             // The second argument claims a type that the builder does not have. Arguments are
             // counted from 1 in the message, so "k" is argument 1 and the builder argument 2.
             j.callObject(i, "putExtra", "android.content.Intent", {"k", JArg(b, "android.os.Parcelable")});
           },
           R::BadArgument,
           {"argument 2", "java.lang.StringBuilder is not a android.os.Parcelable"}},
          {"reference as a primitive",
           [i, b](JniBridge& j) { j.callVoid(i, "setType", {JArg(b, "int")}); },
           R::BadArgument,
           {"cannot be passed as int"}},
          {"text as a class String is not",
           [b](JniBridge& j) { j.callInt(b, "indexOf", {JArg("x").as("java.lang.Integer")}); },
           R::BadArgument,
           {"a String is not a java.lang.Integer"}},
      });

  // A delete that cannot be done is logged and not thrown. The first handle is already deleted and
  // the second is local but named as global, which makes the two log lines expected below.
  java.deleteRef(deleted, RefKind::Local);
  java.deleteRef(b, RefKind::Global);
  EXPECT_EQ(Log::lines().size(), 2u);
  EXPECT_TRUE(Log::contains("unknown reference")) << "logged, and nothing reached the VM";
  // The builder was made without text, so a length of 0 shows that the reference still works.
  EXPECT_EQ(java.callInt(b, "length"), 0) << "a wrongly typed delete leaves the reference alone";

  std::string error;
  // A JNIEnv belongs to one thread, so a bridge used from another must refuse. The join comes
  // before error is read, so no lock is needed; if nothing was thrown, error stays empty and the
  // search below fails.
  std::thread([&] {
    try {
      java.findClass("java.lang.String");
    } catch (const Error& e) {
      error = e.what();
    }
  }).join();
  EXPECT_NE(error.find("other than the one it belongs to"), std::string::npos);
}

// Each round mixes calls that succeed with calls that fail at different stages: class lookup,
// method lookup, argument check and a Java exception. The baseline is taken before the first
// round, so a leak in any of them adds up over the 20 rounds.
TEST_F(JniBridgeTest, LocalReferencesDoNotPileUpOnSuccessOrFailure) {
  const size_t before = test::JniTestVm::localReferences();
  for (int round = 0; round < 20; ++round) {
    LocalRef arrays = java.findClass("java.util.Arrays");
    java.callStaticString(arrays.get(), "toString", {std::vector<uint8_t>{1, 2, 3}});
    java.callStaticString(arrays.get(), "toString", {std::vector<int64_t>{4, 5}});
    LocalRef intent = java.newObject("android.content.Intent");
    java.callObject(intent.get(), "setType", "android.content.Intent", {"image/*"});
    LocalRef builder = java.newObject("java.lang.StringBuilder", {"text"});
    java.callInt(builder.get(), "length");
    // Runs an operation that must throw a JavaError and swallows it. Other exceptions pass through
    // and fail the test.
    auto failing = [&](auto&& operation) {
      try {
        operation();
        ADD_FAILURE() << "no error";
      } catch (const JavaError&) {
      }
    };
    failing([&] { java.findClass("org.glimmerbox.Missing"); });
    failing([&] { java.callInt(builder.get(), "fly", {"a"}); });
    failing([&] {
      java.callObject(intent.get(), "putExtra", "android.content.Intent",
                      {"key", JArg(builder, "android.os.Parcelable")});
    });
    failing([&] {
      LocalRef integer = java.findClass("java.lang.Integer");
      java.callStaticInt(integer.get(), "parseInt", {"not a number"});
    });
  }
  EXPECT_EQ(test::JniTestVm::localReferences(), before) << "counted by the VM";
  EXPECT_EQ(java.liveReferences(), 0u);
  EXPECT_EQ(jni.reachable(), 0) << "every intent is unreachable once its references are gone";
}

// Uses the raw JNIEnv to get a loader, since the bridge under test needs one when it is
// constructed. The references made this way have no owner and are deleted by hand at the end.
TEST_F(JniBridgeTest, ClassesResolveThroughAGivenClassLoader) {
  JNIEnv* env = jni.env();
  jclass loaderClass = env->FindClass("java/lang/ClassLoader");
  jmethodID system = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = env->CallStaticObjectMethod(loaderClass, system);
  ASSERT_FALSE(env->ExceptionCheck());
  {
    // This is a second bridge on the same thread's JNIEnv. Its block closes before the loader
    // reference is deleted.
    JniBridge viaLoader(env, loader);
    LocalRef media = viaLoader.findClass("android.provider.MediaStore$Images$Media");
    EXPECT_FALSE(media.isNull());
    LocalRef player = viaLoader.findClass("org.glimmerbox.GlimmerPlayer");
    EXPECT_FALSE(viaLoader.getStaticObject(player.get(), "currentActivity", "android.app.Activity").isNull());
    try {
      viaLoader.findClass("org.glimmerbox.Missing");
      ADD_FAILURE() << "no JavaError";
    } catch (const JavaError& e) {
      EXPECT_EQ(e.reason(), JavaError::Reason::NoClass);
      // A lookup through a loader reports ClassNotFoundException with the dotted name, whereas the
      // bridge without a loader reports NoClassDefFoundError for the same missing class.
      EXPECT_NE(std::string(e.what()).find("java.lang.ClassNotFoundException: org.glimmerbox.Missing"),
                std::string::npos)
          << e.what();
    }
    // loaderClass is the Class object that describes ClassLoader, not an instance of it.
    EXPECT_THROW(JniBridge(env, loaderClass), JavaError) << "a class is no class loader";
  }
  env->DeleteLocalRef(loader);
  env->DeleteLocalRef(loaderClass);
}

// The session's own checks must fail a test that breaks JNI's rules, on every JDK: whatever
// -Xcheck:jni prints besides goes into the same single failure.
void leaveOneReferenceOpen() {
  test::JniSession session;
  // The returned reference is dropped on purpose. The session's destructor then counts one more
  // than at its start.
  session.env()->NewStringUTF("left open");
}

void leaveReferencesOpenInAFrameOfItsOwn() {
  test::JniSession session;
  // This frame is never popped here, so its three references still exist when the session counts
  // them. It has room for four, so its capacity is not exceeded.
  ASSERT_EQ(session.env()->PushLocalFrame(4), JNI_OK);
  for (int i = 0; i < 3; ++i) session.env()->NewStringUTF("left open");
}

void callWithAnExceptionPending() {
  test::JniSession session;
  JNIEnv* env = session.env();
  // This lookup fails and leaves its exception pending, which makes the next FindClass the misuse
  // that is expected.
  env->FindClass("org/glimmerbox/Missing");
  jclass string = env->FindClass("java/lang/String");
  // Clearing comes before the session ends, so that its destructor makes its own JNI calls without
  // a pending exception. Whether the second lookup returned a class is up to the VM, hence the
  // null test below.
  env->ExceptionClear();
  if (string) env->DeleteLocalRef(string);
}

void callJavaWithoutAskingForItsException() {
  test::JniSession session;
  JNIEnv* env = session.env();
  jclass integer = env->FindClass("java/lang/Integer");
  jmethodID parse = env->GetStaticMethodID(integer, "parseInt", "(Ljava/lang/String;)I");
  jstring text = env->NewStringUTF("1");
  // Parsing "1" succeeds and no exception is pending, so the one broken rule is that nobody asked.
  // The next call, NewStringUTF, is the one that gets noted.
  env->CallStaticIntMethod(integer, parse, text);
  jstring next = env->NewStringUTF("2");
  // Everything is deleted again, so that no open references are added to the report.
  env->DeleteLocalRef(next);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(integer);
}

// The macro wants exactly one nonfatal failure that contains the given text. The session's
// destructor meets this by joining all its findings into one report.
TEST(JniTestVmTest, BrokenJniRulesFailTheTest) {
  EXPECT_NONFATAL_FAILURE(leaveOneReferenceOpen(), "1 local reference(s) left open");
  EXPECT_NONFATAL_FAILURE(leaveReferencesOpenInAFrameOfItsOwn(), "3 local reference(s) left open");
  EXPECT_NONFATAL_FAILURE(callWithAnExceptionPending(), "FindClass called with an exception pending");
  EXPECT_NONFATAL_FAILURE(callJavaWithoutAskingForItsException(),
                          "NewStringUTF called right after CallStaticIntMethod");
}

// Checks the counting that the leak checks rest on: it must count references and not objects, and
// include frames other than the current one.
TEST(JniTestVmTest, LocalReferencesAreCountedInEveryFrame) {
  test::JniSession session;
  JNIEnv* env = session.env();
  const size_t before = test::JniTestVm::localReferences();
  jstring first = env->NewStringUTF("first");
  jobject same = env->NewLocalRef(first);
  EXPECT_EQ(test::JniTestVm::localReferences(), before + 2) << "two references to one object";
  ASSERT_EQ(env->PushLocalFrame(8), JNI_OK);
  for (int i = 0; i < 5; ++i) env->NewStringUTF("in a frame of its own");
  // The two references of the outer frame and the five of the inner one make seven.
  EXPECT_EQ(test::JniTestVm::localReferences(), before + 7);
  // Popping the frame frees its five references at once, so only the two outer ones need deleting.
  env->PopLocalFrame(nullptr);
  env->DeleteLocalRef(same);
  env->DeleteLocalRef(first);
  EXPECT_EQ(test::JniTestVm::localReferences(), before);
}

}  // namespace
}  // namespace gb
#endif
