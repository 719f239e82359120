/*
 * Checks how the meter turns microphone samples into a published loudness. The fixture puts a
 * scripted source behind the shared microphone and feeds it one frame's worth of sound per frame,
 * so a test sets a tone, calls Record, runs frames and reads the value. Stopping the meter and
 * ending the capture are separate matters, and both are covered.
 */
#include <gtest/gtest.h>

#include "helpers/SceneFixture.h"
#include "platform/audio/Microphone.h"
#include "platform/backend/headless/ScriptedMic.h"
#include "scan/MicrophoneInput.h"

namespace gb {
namespace {

class MicrophoneInputTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    auto source = std::make_unique<ScriptedMic>();
    // The raw pointer is taken before ownership moves to the shared microphone; the tests use it
    // to change the tone.
    mic = source.get();
    Microphone::shared().setSource(std::move(source));
    loop->timeHooks.push_back([] { Microphone::shared().feed(kStep); });
    meter = scene->createNode("Meter")->addComponent<MicrophoneInput>();
  }
  void TearDown() override {
    // The scene goes first, while the meter in it still has a source behind the shared microphone.
    SceneFixture::TearDown();
    Microphone::shared().setSource(nullptr);
  }

  ScriptedMic* mic = nullptr;
  MicrophoneInput* meter = nullptr;
};

TEST_F(MicrophoneInputTest, LoudnessIsTheAveragedAmplitudeTimesSensitivity) {
  struct Case {
    const char* what;
    float amplitude;
    ScriptedMic::Shape shape;
    float sensitivity, expected;
  } cases[] = {
      {"silence", 0, ScriptedMic::Shape::Constant, 100, 0},
      {"full-scale square", 1, ScriptedMic::Shape::Square, 100, 100},
      {"constant 0.01 sits exactly on the scan threshold", 0.01f, ScriptedMic::Shape::Constant, 100, 1},
      {"sensitivity scales", 0.5f, ScriptedMic::Shape::Square, 10, 5},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -1, so a meter that publishes nothing cannot pass on a stale value, not even
    // for silence.
    meter->loudness.set(-1);
    meter->sensitivity = c.sensitivity;
    mic->hearTone(c.amplitude, 440, c.shape);
    meter->Record();
    frames(5);
    EXPECT_EQ(meter->loudness.value(), c.expected);
    meter->StopRecord();
  }
}

TEST_F(MicrophoneInputTest, StopRecordFreezesTheLoudness) {
  mic->hearTone(0.2f, 440, ScriptedMic::Shape::Constant);
  meter->Record();
  frames(3);
  EXPECT_FLOAT_EQ(meter->loudness.value(), 20);
  int changes = 0;
  auto sub = meter->loudness.subscribe([&](const float&) { ++changes; });
  // Cleared after subscribing, so that a call made by the subscription itself would not count.
  changes = 0;
  meter->StopRecord();
  EXPECT_FALSE(meter->isRecord);
  // This tone would read 100 if the meter were still measuring.
  mic->hearTone(1, 440, ScriptedMic::Shape::Square);
  frames(10);
  EXPECT_FLOAT_EQ(meter->loudness.value(), 20);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(Microphone::shared().isCapturing());  // the capture itself goes on
}

TEST_F(MicrophoneInputTest, PublishesOnlyWhenTheLevelChanges) {
  mic->hearTone(0.3f, 440, ScriptedMic::Shape::Constant);
  meter->Record();
  int changes = 0;
  auto sub = meter->loudness.subscribe([&](const float&) { ++changes; });
  changes = 0;
  frames(10);
  // The first measured frame moves the level to 30; the other nine measure the same and must stay
  // quiet.
  EXPECT_EQ(changes, 1);
}

TEST_F(MicrophoneInputTest, MissingOrSilentDeviceNeitherStallsNorFails) {
  for (bool unplugged : {true, false}) {
    SCOPED_TRACE(unplugged ? "no device" : "device delivers nothing");
    // Cleared on each pass, so the second cannot pass on the first one's log line.
    Log::clear();
    if (unplugged) mic->unplug();
    else {
      mic->plugIn();
      mic->hearNothing();
    }
    // A leftover level must fall to 0 rather than stay when no samples come.
    meter->loudness.set(7);
    meter->Record();
    EXPECT_TRUE(meter->isRecord);
    frames(3);
    EXPECT_EQ(meter->loudness.value(), 0);
    EXPECT_TRUE(Log::contains("microphone"));
  }
}

TEST_F(MicrophoneInputTest, DestroyingTheMeterEndsItsCapture) {
  meter->Record();
  ASSERT_TRUE(Microphone::shared().isCapturing());
  scene->destroy(&meter->node());
  // The check comes a frame after destroy, and unlike StopRecord this must end the capture too.
  frames(1);
  EXPECT_FALSE(Microphone::shared().isCapturing());
}

}  // namespace
}  // namespace gb
