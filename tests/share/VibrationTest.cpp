/*
 * Runs the vibration calls against a recording Java host and checks both the bridge calls made and
 * the vibrations that come out. The main test replays one sequence of calls at two API levels; the
 * others check an answer given without a bridge and the references held until the scene goes. What
 * the first vibration call sets up lasts as long as the scene, so each level needs a new scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "share/HostSceneFixture.h"
#include "share/Vibration.h"

namespace gb {
namespace {

using VibrationTest = test::HostSceneFixture;

// Below API level 26 the vibrator's own calls; from 26 on a VibrationEffect, as the old calls are
// deprecated there.
TEST_F(VibrationTest, SetsUpOnceThenVibratesTheWayThePhonesApiLevelOffers) {
  struct Case {
    int sdk;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {25,
       {"/0", "currentActivity/0", "getSystemService/1", "/0", "SDK_INT/0", "vibrate/1", "vibrate/1", "vibrate/2",
        "cancel/0"}},
      {26,
       {"/0", "currentActivity/0", "getSystemService/1", "/0", "SDK_INT/0", "/0", "DEFAULT_AMPLITUDE/0",
        "createOneShot/2", "vibrate/1", "/0", "DEFAULT_AMPLITUDE/0", "createOneShot/2", "vibrate/1", "/0",
        "createWaveform/2", "vibrate/1", "cancel/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("API level " + std::to_string(c.sdk));
    loop.reset();
    scene.reset();  // forgets the vibrator set up for the previous level
    // The level must be set before the first Vibrate, because setup reads it once: the expected
    // lists hold a single SDK_INT/0 for four vibration calls.
    useSdk(c.sdk);
    scene = std::make_unique<Scene>("test");
    loop = std::make_unique<FrameLoop>(*scene);
    Vibration::Vibrate();
    Vibration::Vibrate(int64_t(50));
    Vibration::Vibrate({0, 100, 50, 100}, -1);
    Vibration::Cancel();

    std::vector<std::string> members;
    // Only the name and argument count are kept, so vibrating for a number and with an effect both
    // read vibrate/1; the effect flag checked below tells the two ways apart.
    for (auto& call : host->calls()) members.push_back(call.member + "/" + std::to_string(call.argTypes.size()));
    EXPECT_EQ(members, c.calls);
    auto& v = host->vibrations();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].kind, VibrationRecord::Kind::OneShot);
    EXPECT_EQ(v[0].milliseconds, Vibration::DEFAULT_MILLISECONDS);
    EXPECT_EQ(v[1].milliseconds, 50);
    EXPECT_EQ(v[2].pattern, (std::vector<int64_t>{0, 100, 50, 100}));
    EXPECT_EQ(v[2].repeat, -1);
    EXPECT_EQ(v[2].effect, c.sdk >= 26);
    EXPECT_EQ(v[3].kind, VibrationRecord::Kind::Cancel);
  }
}

TEST_F(VibrationTest, HasVibratorAnswersTrueWithoutAskingAnything) {
  setJavaBridge(nullptr);
  EXPECT_TRUE(Vibration::HasVibrator());
  EXPECT_TRUE(host->calls().empty());
}

TEST_F(VibrationTest, TheSceneUnloadReleasesTheKeptReferences) {
  Vibration::Cancel();
  Vibration::Vibrate(int64_t(30));
  // Setup keeps three references, and the second call adds none to them.
  EXPECT_EQ(host->liveGlobalReferences(), 3u);
  scene.reset();
  EXPECT_EQ(host->liveReferences(), 0u);
}

}  // namespace
}  // namespace gb
