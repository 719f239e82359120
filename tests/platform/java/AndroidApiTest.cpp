/*
 * Holds what the desktop Java host offers against a description of the real Android API, then
 * holds that check itself against calls whose answer is known. The host's classes, methods and
 * fields are turned into JavaCallRecord entries, the form in which calls are recorded, so that
 * apiProblems can judge a whole catalogue and a single call alike. It returns a list of problem
 * texts, and an empty list means accepted. A last test asks which permissions are declared at two
 * neighbouring API levels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/java/AndroidApi.h"
#include "platform/java/AndroidWorld.h"

namespace gb {
namespace {

using test::AndroidApi;

const AndroidApi& api() { return AndroidApi::real(); }

constexpr int kMinSdk = 24;
constexpr int kTargetSdk = 29;

// The desktop host must not accept what a phone of its level would refuse: every class and member
// it offers, at the lowest and the highest level the app supports, is in the real API then.
TEST(AndroidApiTest, TheDesktopHostOffersOnlyWhatThePhoneHasAtItsLevel) {
  // Each level gets its own world, because the classes are read from a world configured with that
  // sdkInt.
  for (int sdk : {kMinSdk, kTargetSdk}) {
    SCOPED_TRACE("API level " + std::to_string(sdk));
    AndroidHostConfig config;
    config.sdkInt = sdk;
    AndroidWorld world(config, [](ObjectPtr o) { return o; });
    std::vector<JavaCallRecord> offered;
    for (const HostClass& c : world.classes()) {
      offered.push_back({JavaCallRecord::Kind::FindClass, c.name, {}, {}, {}, {}, {}});
      for (const HostMethod& m : c.methods) {
        // Constructors sit among the methods under the name <init>, so the name is tested before
        // isStatic; otherwise they would be recorded as ordinary calls.
        auto kind = m.name == "<init>" ? JavaCallRecord::Kind::NewObject
                    : m.isStatic      ? JavaCallRecord::Kind::StaticCall
                                      : JavaCallRecord::Kind::Call;
        offered.push_back({kind, c.name, m.name, m.params, m.returns, {}, {}});
      }
      for (const HostField& f : c.staticFields)
        offered.push_back({JavaCallRecord::Kind::StaticField, c.name, f.name, {}, f.type, {}, {}});
    }
    // Without this floor an empty catalogue would pass, since no offers give no problems.
    EXPECT_GT(offered.size(), 30u);
    // Permissions are the flows' concern: the host offers members whatever the manifest says.
    std::vector<std::string> any{"android.permission.VIBRATE"};
    EXPECT_EQ(test::apiProblems(api(), offered, sdk, any), std::vector<std::string>{});
  }
}

TEST(AndroidApiTest, TheCheckRefusesWhatAPhoneWouldRefuse) {
  using K = JavaCallRecord::Kind;
  struct Case {
    JavaCallRecord call;
    int sdk;
    std::vector<std::string> permissions;
    // The text need only occur somewhere in the reported problem.
    std::string problem;  // empty: accepted
  };
  // Several rows differ from an accepted call in one respect: the result type, static against
  // instance, the API level or the permission. For example, vibrate(VibrationEffect) at level 25
  // has its permission but still fails, because that overload starts at 26, while vibrate(long) at
  // 24 exists and fails only for the missing permission.
  const std::vector<Case> cases = {
      {{K::Call, "android.app.Activity", "startActivity", {"android.content.Intent"}, "void", {}, {}}, 24, {}, ""},
      {{K::Call, "android.app.Activity", "getContentResolver", {}, "android.content.ContentResolver", {}, {}},
       24, {}, ""},  // inherited from ContextWrapper
      {{K::Call, "android.content.Intent", "setAction", {"java.lang.String"}, "void", {}, {}}, 24, {},
       "not in the Android API"},  // it returns the intent
      {{K::StaticCall, "android.content.Intent", "setAction", {"java.lang.String"}, "android.content.Intent", {}, {}},
       24, {}, "not in the Android API"},
      {{K::Call, "android.os.Vibrator", "vibrate", {}, "void", {}, {}}, 29, {"android.permission.VIBRATE"},
       "not in the Android API"},
      {{K::Call, "android.os.Vibrator", "vibrate", {"android.os.VibrationEffect"}, "void", {}, {}}, 25,
       {"android.permission.VIBRATE"}, "only from API level 26"},
      {{K::Call, "android.os.Vibrator", "vibrate", {"long"}, "void", {}, {}}, 24, {}, "needs android.permission.VIBRATE"},
      {{K::StaticField, "android.provider.MediaStore$MediaColumns", "RELATIVE_PATH", {}, "java.lang.String", {}, {}},
       28, {}, "only from API level 29"},
      {{K::StaticField, "android.provider.MediaStore$Images$Media", "RELATIVE_PATH", {}, "java.lang.String", {}, {}},
       29, {}, ""},  // through the interfaces it implements
      {{K::FindClass, "android.os.VibrationEffect", {}, {}, {}, {}, {}}, 24, {}, "only from API level 26"},
      {{K::FindClass, "android.os.NoSuchThing", {}, {}, {}, {}, {}}, 29, {}, "not in the Android API"},
      {{K::NewObject, "java.io.File", "<init>", {"java.lang.String"}, "void", {}, {}}, 24, {}, ""},
      {{K::NewObject, "android.net.Uri", "<init>", {}, "void", {}, {}}, 29, {}, "not in the Android API"},
      {{K::Call, "org.glimmerbox.Anything", "whatever", {}, "void", {}, {}}, 24, {}, ""},  // our own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.className + "." + c.call.member);
    auto problems = test::apiProblems(api(), {c.call}, c.sdk, c.permissions);
    if (c.problem.empty()) {
      EXPECT_EQ(problems, std::vector<std::string>{});
    } else {
      // Exactly one problem is required, so a row cannot pass by being refused for a second reason
      // as well. The assertion also has to stop the test here, because problems[0] is read next.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

// Levels 28 and 29 are the two sides of the limit: the storage permission must be present at the
// first and gone at the second, while the other two stay at both.
TEST(AndroidApiTest, TheManifestDeclaresTheStoragePermissionOnlyBelowApiLevel29) {
  auto at28 = test::declaredPermissions(28), at29 = test::declaredPermissions(29);
  for (const char* p : {"android.permission.RECORD_AUDIO", "android.permission.VIBRATE"}) {
    EXPECT_NE(std::find(at28.begin(), at28.end(), p), at28.end()) << p;
    EXPECT_NE(std::find(at29.begin(), at29.end(), p), at29.end()) << p;
  }
  const std::string storage = "android.permission.WRITE_EXTERNAL_STORAGE";
  EXPECT_NE(std::find(at28.begin(), at28.end(), storage), at28.end());
  EXPECT_EQ(std::find(at29.begin(), at29.end(), storage), at29.end());
}

}  // namespace
}  // namespace gb
