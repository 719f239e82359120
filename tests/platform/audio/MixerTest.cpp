#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "platform/Error.h"

namespace gb {
namespace {

std::shared_ptr<AudioClip> constant(float v, size_t n) {
  return AudioClip::fromSamples("const", std::vector<float>(n, v));
}

std::shared_ptr<AudioClip> ramp(size_t n) {  // sample i is i / n
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = float(i) / float(n);
  return AudioClip::fromSamples("ramp", std::move(s));
}

std::vector<float> mix(Mixer& m, size_t frames) {
  std::vector<float> out(frames, 123.0f);  // mix() must overwrite, not add to, the buffer
  m.mix(out.data(), frames);
  return out;
}

// Frames from the start of `out` until the channel went quiet for good.
size_t soundingFrames(const std::vector<float>& out) {
  size_t last = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] != 0) last = i + 1;
  return last;
}

class MixerTest : public ::testing::Test {
 protected:
  Mixer mixer;
};

TEST_F(MixerTest, PlaysAClipOnceAtItsVolume) {
  auto ch = mixer.createChannel();
  ch->setClip(constant(0.8f, 100));
  ch->setVolume(0.5f);
  ch->play();
  auto out = mix(mixer, 300);
  EXPECT_EQ(out[0], 0.4f);
  EXPECT_EQ(out[99], 0.4f);
  EXPECT_EQ(soundingFrames(out), 100u);
  EXPECT_FALSE(ch->isPlaying());
  ch->setVolume(7);  // kept within [0, 1]
  EXPECT_EQ(ch->volume(), 1.0f);
  EXPECT_THROW(ch->setVolume(std::numeric_limits<float>::quiet_NaN()), Error);
  EXPECT_THROW(ch->setPitch(std::numeric_limits<float>::infinity()), Error);
}

TEST_F(MixerTest, PitchResamplesTheClip) {
  auto ch = mixer.createChannel();
  ch->setClip(ramp(100));
  ch->setPitch(2);
  ch->play();
  auto out = mix(mixer, 200);
  EXPECT_EQ(soundingFrames(out), 50u);  // an octave up ends in half the time
  for (size_t i = 1; i < 50; ++i) EXPECT_FLOAT_EQ(out[i], float(2 * i) / 100) << i;

  ch->setPitch(0.5f);
  ch->play();
  out = mix(mixer, 300);
  EXPECT_FLOAT_EQ(out[1], 0.005f);  // halfway between the first two samples
  EXPECT_FLOAT_EQ(out[10], 0.05f);
  EXPECT_EQ(soundingFrames(out), 200u);

  ch->setPitch(0);  // holds silently in place
  ch->play();
  EXPECT_EQ(soundingFrames(mix(mixer, 50)), 0u);
  EXPECT_TRUE(ch->isPlaying());
}

TEST_F(MixerTest, LoopMuteAndRestart) {
  auto ch = mixer.createChannel();
  ch->setClip(ramp(100));
  ch->setLoop(true);
  ch->play();
  auto out = mix(mixer, 250);
  EXPECT_FLOAT_EQ(out[230], 0.30f);  // third pass
  EXPECT_TRUE(ch->isPlaying());

  ch->setMute(true);  // silent, yet it keeps its place
  EXPECT_EQ(soundingFrames(mix(mixer, 40)), 0u);
  ch->setMute(false);
  EXPECT_FLOAT_EQ(mix(mixer, 1)[0], 0.90f);

  ch->setLoop(false);
  ch->play();
  mix(mixer, 60);
  ch->play();  // a playing clip starts again from its beginning
  out = mix(mixer, 200);
  EXPECT_FLOAT_EQ(out[1], 0.01f);
  EXPECT_EQ(soundingFrames(out), 100u);

  ch->play();
  ch->stop();
  EXPECT_EQ(soundingFrames(mix(mixer, 10)), 0u);
  ch->play();
  ch->setClip(constant(0.5f, 10));  // a new clip stops the channel
  EXPECT_FALSE(ch->isPlaying());
}

// The window sleeps while sounds play; it must still wake when one ends by itself.
TEST_F(MixerTest, TheSoonestEndCountsOnlyChannelsThatEndByThemselves) {
  const double rate = AudioClip::kRate;
  EXPECT_EQ(mixer.secondsUntilNextEnd(), std::numeric_limits<double>::infinity());
  auto looping = mixer.createChannel(), held = mixer.createChannel(), fast = mixer.createChannel(),
       slow = mixer.createChannel();
  looping->setClip(constant(0.1f, 100));
  looping->setLoop(true);
  held->setClip(constant(0.1f, 100));
  held->setPitch(0);
  for (auto* c : {looping.get(), held.get()}) c->play();
  EXPECT_EQ(mixer.secondsUntilNextEnd(), std::numeric_limits<double>::infinity());

  fast->setClip(constant(0.1f, 1000));
  fast->setPitch(2);
  slow->setClip(constant(0.1f, 800));
  for (auto* c : {fast.get(), slow.get()}) c->play();
  EXPECT_DOUBLE_EQ(mixer.secondsUntilNextEnd(), 500 / rate);
  mix(mixer, 300);
  EXPECT_DOUBLE_EQ(mixer.secondsUntilNextEnd(), 200 / rate);
  mix(mixer, 200);  // the fast one has ended, the slow one is next
  EXPECT_FALSE(fast->isPlaying());
  EXPECT_DOUBLE_EQ(mixer.secondsUntilNextEnd(), 300 / rate);
  slow->stop();
  EXPECT_EQ(mixer.secondsUntilNextEnd(), std::numeric_limits<double>::infinity());
}

TEST_F(MixerTest, ChannelsAddUpAndTheSumIsClamped) {
  auto a = mixer.createChannel(), b = mixer.createChannel();
  a->setClip(constant(0.25f, 100));
  b->setClip(constant(0.5f, 50));
  a->play();
  b->play();
  auto out = mix(mixer, 100);
  EXPECT_EQ(out[0], 0.75f);
  EXPECT_EQ(out[60], 0.25f);

  a->setClip(constant(0.8f, 10));
  b->setClip(constant(0.8f, 10));
  a->play();
  b->play();
  EXPECT_EQ(mix(mixer, 1)[0], 1.0f);
  a->setClip(constant(-0.8f, 10));
  b->setClip(constant(-0.8f, 10));
  a->play();
  b->play();
  EXPECT_EQ(mix(mixer, 1)[0], -1.0f);
}

TEST_F(MixerTest, LatestOutputIsTheChannelsOwnShareOldestFirst) {
  auto a = mixer.createChannel(), b = mixer.createChannel();
  a->setClip(ramp(1000));
  a->setVolume(0.5f);
  b->setClip(constant(0.25f, 1000));
  a->play();
  b->play();
  mix(mixer, 300);
  std::vector<float> last(256);
  EXPECT_EQ(a->latestOutput(last.data(), last.size()), 256u);
  for (size_t i = 0; i < 256; ++i) EXPECT_FLOAT_EQ(last[i], 0.5f * float(44 + i) / 1000) << i;
  mix(mixer, SoundChannel::kHistory);  // the ring wraps
  std::vector<float> all(SoundChannel::kHistory + 10);
  EXPECT_EQ(a->latestOutput(all.data(), all.size()), SoundChannel::kHistory);
  EXPECT_FLOAT_EQ(all[0], 0.5f * 300 / 1000);
  EXPECT_EQ(all[SoundChannel::kHistory - 1], 0.0f);  // the clip ended before the last frame
}

TEST_F(MixerTest, DestroyingAChannelTakesItOutOfTheMix) {
  auto a = mixer.createChannel();
  a->setClip(constant(0.5f, 100));
  a->play();
  EXPECT_EQ(mixer.channelCount(), 1u);
  a.reset();
  EXPECT_EQ(mixer.channelCount(), 0u);
  EXPECT_EQ(soundingFrames(mix(mixer, 10)), 0u);
}

// Under the thread sanitizer this shows any state that the two sides share without the lock.
TEST_F(MixerTest, MainLoopAndOutputThreadShareNoUnguardedState) {
  auto ch = mixer.createChannel();
  ch->setClip(ramp(64));
  std::atomic<bool> done{false};
  std::thread output([&] {
    std::vector<float> buf(512);
    while (!done) mixer.mix(buf.data(), buf.size());
  });
  for (int i = 0; i < 2000; ++i) {
    ch->setVolume(float(i % 10) / 10);
    ch->setPitch(1 + float(i % 3));
    ch->setLoop(i % 2 == 0);
    ch->play();
    if (i % 7 == 0) ch->setClip(ramp(32 + size_t(i % 5)));
    if (i % 11 == 0) ch->stop();
    float tail[16];
    ch->latestOutput(tail, 16);
  }
  done = true;
  output.join();
  ch->setClip(constant(0.5f, 10));
  ch->setVolume(1);
  ch->setPitch(1);
  ch->play();
  EXPECT_EQ(mix(mixer, 20)[9], 0.5f);
}

}  // namespace
}  // namespace gb
