#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "share/HostSceneFixture.h"
#include "share/Vibration.h"

namespace gb {
namespace {

using VibrationTest = test::HostSceneFixture;

TEST_F(VibrationTest, SetsUpOnceThenMakesExactlyOneCallPerOperation) {
  Vibration::Vibrate();
  Vibration::Vibrate(int64_t(50));
  Vibration::Vibrate({0, 100, 50, 100}, -1);
  Vibration::Cancel();

  std::vector<std::string> members;
  for (auto& c : host->calls()) members.push_back(c.member + "/" + std::to_string(c.argTypes.size()));
  EXPECT_EQ(members, (std::vector<std::string>{"/0", "currentActivity/0", "getSystemService/1", "vibrate/1",
                                               "vibrate/1", "vibrate/2", "cancel/0"}));
  auto& v = host->vibrations();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].kind, VibrationRecord::Kind::OneShot);
  EXPECT_EQ(v[0].milliseconds, Vibration::DEFAULT_MILLISECONDS);
  EXPECT_EQ(v[1].milliseconds, 50);
  EXPECT_EQ(v[2].pattern, (std::vector<int64_t>{0, 100, 50, 100}));
  EXPECT_EQ(v[2].repeat, -1);
  EXPECT_EQ(v[3].kind, VibrationRecord::Kind::Cancel);
}

TEST_F(VibrationTest, HasVibratorAnswersTrueWithoutAskingAnything) {
  setJavaBridge(nullptr);
  EXPECT_TRUE(Vibration::HasVibrator());
  EXPECT_TRUE(host->calls().empty());
}

TEST_F(VibrationTest, TheSceneUnloadReleasesTheKeptReferences) {
  Vibration::Cancel();
  EXPECT_EQ(host->liveGlobalReferences(), 3u);
  scene.reset();
  EXPECT_EQ(host->liveReferences(), 0u);
}

}  // namespace
}  // namespace gb
