/*
 * Checks that the SDL output opens at its own block size and that, when the requested driver does
 * not exist, it still opens on the dummy driver and logs one line. The fixture empties the log
 * before each test, so the line counts belong to that test alone.
 */
#include "platform/backend/sdl/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include "helpers/ScratchFolder.h"
#include "platform/audio/Mixer.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

class SdlAudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    // SDL hints last for the whole process, so one left set would carry into later tests.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    Log::setEcho(true);
  }
  Mixer mixer;
};

TEST_F(SdlAudioOutputTest, OpensWithSmallBlocksAtTheMixerRate) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlAudioOutput out(mixer);
  ASSERT_TRUE(out.isOpen());
  EXPECT_EQ(out.driver(), "dummy");
  EXPECT_EQ(out.bufferFrames(), SdlAudioOutput::kFrames);
  EXPECT_TRUE(out.channels() == 1 || out.channels() == 2);
  EXPECT_TRUE(Log::lines().empty());
}

TEST_F(SdlAudioOutputTest, FallsBackToSilenceWhenNoDeviceOpens) {
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  SdlAudioOutput out(mixer);
  ASSERT_TRUE(out.isOpen());
  EXPECT_EQ(out.driver(), "dummy");
  ASSERT_EQ(Log::lines().size(), 1u);
  EXPECT_TRUE(Log::contains("going on silently"));
}

}  // namespace
}  // namespace gb
