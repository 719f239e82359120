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
  out.keepPlayed();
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
  out.keepPlayed();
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
  EXPECT_EQ(w.samples, out.played());
}

// Two whole blocks of the recording and part of a third.
std::vector<float> rampOverBlocks() {
  std::vector<float> ramp(OfflineAudio::kBlockFrames * 2 + 1234);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 5000) / 5000.0f;
  return ramp;
}

// Plays the clip through an output that keeps what it plays, in steps of `step` seconds, until
// 100 frames past its end.
void playKept(Mixer& mixer, OfflineAudio& out, const std::vector<float>& clip, double step) {
  out.keepPlayed();
  auto ch = mixer.createChannel();
  ch->setClip(AudioClip::fromSamples("ramp", clip));
  ch->play();
  while (out.totalFrames() < clip.size() + 100) out.advance(step);
}

// The recording is kept in blocks: steps that end across a block's end must join without a gap
// or a repeat, whatever their length.
TEST(OfflineAudioTest, KeepsTheSameRecordingInBlocksWhateverTheSteps) {
  const std::vector<float> ramp = rampOverBlocks();
  std::vector<std::vector<float>> recordings;
  for (double step : {1.0 / 60, 0.1, 1.0 / 7}) {
    Mixer mixer;
    OfflineAudio out(mixer);
    playKept(mixer, out, ramp, step);
    recordings.push_back(out.played());
    recordings.back().resize(ramp.size() + 100);
  }
  EXPECT_NE(recordings[0][OfflineAudio::kBlockFrames + 7], 0.0f);
  EXPECT_EQ(recordings[0], recordings[1]);
  EXPECT_EQ(recordings[0], recordings[2]);
}

// The file is written from the blocks as they stand: the last one partly filled, each joined to
// the next without a gap, the header counting every frame.
TEST(OfflineAudioTest, WritesARecordingOfSeveralBlocksAsTheWholeEncodedAtOnce) {
  Mixer mixer;
  OfflineAudio out(mixer);
  playKept(mixer, out, rampOverBlocks(), 1.0 / 7);

  test::ScratchFolder dir;
  out.writeWav(dir / "played.wav");
  std::ifstream in(dir / "played.wav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, encodeWav(out.played(), AudioClip::kRate));
}

// Nobody reads the recording of a run without --record-audio: it costs no memory then, and one
// asked for later counts its frames from the start of the output.
TEST(OfflineAudioTest, KeepsNothingUntilAskedThenCountsFromTheStartOfTheOutput) {
  Mixer mixer;
  OfflineAudio out(mixer);
  auto ch = mixer.createChannel();
  ch->setClip(AudioClip::fromSamples("beep", std::vector<float>(100, 0.5f)));
  ch->play();
  for (int i = 0; i < 60; ++i) out.advance(1.0 / 60);
  EXPECT_TRUE(out.played().empty());
  EXPECT_FALSE(out.firstNonZeroAfter(0));

  out.keepPlayed();
  EXPECT_EQ(out.keptFrom(), 44100u);
  out.advance(1.0 / 60);
  uint64_t pressed = out.totalFrames();
  ch->play();
  out.advance(1.0 / 60);
  out.keepPlayed();  // already keeping: no new start
  EXPECT_EQ(out.keptFrom(), 44100u);
  EXPECT_EQ(out.played().size(), 1470u);
  EXPECT_EQ(out.firstNonZeroAfter(0), pressed);
  EXPECT_EQ(out.played()[pressed - out.keptFrom() - 1], 0.0f);
}

}  // namespace
}  // namespace gb
