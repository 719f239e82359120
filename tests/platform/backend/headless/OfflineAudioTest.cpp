#include "platform/backend/headless/OfflineAudio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "helpers/ScratchFolder.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"

namespace gb {
namespace {

TEST(OfflineAudioTest, MixesExactlyTheShareOfEachStep) {
  Mixer mixer;
  OfflineAudio out(mixer);
  for (int i = 0; i < 60; ++i) out.advance(1.0 / 60);
  EXPECT_EQ(out.totalFrames(), 44100u);
  for (int i = 0; i < 144; ++i) out.advance(1.0 / 144);  // 306.25 frames a step
  EXPECT_EQ(out.totalFrames(), 88200u);
  for (int i = 0; i < 10; ++i) out.advance(0.1);
  EXPECT_EQ(out.totalFrames(), 132300u);
  out.advance(-1);
  out.advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(out.totalFrames(), 132300u);
  EXPECT_EQ(out.played().size(), 132300u);
}

TEST(OfflineAudioTest, FindsTheFirstSoundAndWritesWhatWasPlayed) {
  Mixer mixer;
  OfflineAudio out(mixer);
  auto ch = mixer.createChannel();
  ch->setClip(AudioClip::fromSamples("beep", std::vector<float>(100, 0.5f)));
  out.advance(1.0 / 60);
  EXPECT_FALSE(out.firstNonZeroAfter(0));
  uint64_t pressed = out.totalFrames();
  ch->play();
  out.advance(1.0 / 60);
  EXPECT_EQ(out.firstNonZeroAfter(0), pressed);  // no latency beyond the frame step
  EXPECT_FALSE(out.firstNonZeroAfter(pressed + 100));

  test::ScratchFolder dir;
  out.writeWav(dir / "played.wav");
  std::ifstream in(dir / "played.wav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavData w = decodeWav(bytes);
  EXPECT_EQ(w.sampleRate, 44100);
  EXPECT_EQ(w.samples, std::vector<float>(out.played().begin(), out.played().end()));
}

}  // namespace
}  // namespace gb
