#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "platform/Error.h"

namespace gb {
namespace {

// v after two samples of silence: a clip that starts at silence is not faded in.
std::shared_ptr<AudioClip> constant(float v, size_t n) {
  std::vector<float> s(n, v);
  s[0] = s[1] = 0;
  return AudioClip::fromSamples("const", std::move(s));
}

// amplitude * sin(2 pi f t + phase), summed over the harmonics 1..harmonics at amplitude / k.
std::shared_ptr<AudioClip> tone(double hz, size_t n, float amplitude = 0.8f, double phase = 0, int harmonics = 1) {
  std::vector<float> s(n);
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    for (int k = 1; k <= harmonics; ++k) v += std::sin(2 * M_PI * hz * k * double(i) / AudioClip::kRate + phase) / k;
    s[i] = float(amplitude * v);
  }
  return AudioClip::fromSamples("tone", std::move(s));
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
  EXPECT_EQ(out[2], 0.4f);
  EXPECT_EQ(out[99], 0.4f);
  EXPECT_EQ(soundingFrames(out), 100u);
  EXPECT_FALSE(ch->isPlaying());
  ch->setVolume(7);  // kept within [0, 1]
  EXPECT_EQ(ch->volume(), 1.0f);
  EXPECT_THROW(ch->setVolume(std::numeric_limits<float>::quiet_NaN()), Error);
  EXPECT_THROW(ch->setPitch(std::numeric_limits<float>::infinity()), Error);
}

// Power below `hz` in a Hann-windowed stretch of the output, against all of its power, in dB.
double powerBelow(const std::vector<float>& out, size_t from, size_t n, double hz) {
  double total = 0, below = 0;
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i) {
    w[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    total += std::pow(out[from + i] * w[i], 2);
  }
  for (size_t bin = 0; double(bin) * AudioClip::kRate / double(n) < hz; ++bin) {
    std::complex<double> x = 0;
    for (size_t i = 0; i < n; ++i) x += double(out[from + i]) * w[i] * std::polar(1.0, -2 * M_PI * double(bin * i) / double(n));
    below += std::norm(x) * (bin ? 2 : 1) / double(n);
  }
  return 10 * std::log10(below / total);
}

TEST_F(MixerTest, PitchShiftsWithoutFoldingBack) {
  auto ch = mixer.createChannel();
  // 1500 Hz and nine overtones at pitch 3: 4500 Hz and up, of which the overtones above half the
  // rate must go rather than fold back below the tone (linear interpolation folded -18 dB there).
  ch->setClip(tone(1500, AudioClip::kRate, 0.3f, 0, 10));
  ch->setLoop(true);
  ch->setPitch(3);
  ch->play();
  auto out = mix(mixer, 8820);
  EXPECT_LT(powerBelow(out, 4410, 4410, 4000), -80);

  // A tone an octave up, in half the time; an octave down, in twice the time.
  ch->setClip(tone(441, 4410));
  ch->setLoop(false);
  ch->setPitch(2);
  ch->play();
  out = mix(mixer, 4410);
  EXPECT_NEAR(double(soundingFrames(out)), 2205, 2);
  for (size_t i = 500; i < 1500; ++i) ASSERT_NEAR(out[i], 0.8 * std::sin(2 * M_PI * 882 * double(i) / AudioClip::kRate), 2e-3) << i;
  EXPECT_FALSE(ch->isPlaying());
  ch->setPitch(0.5f);
  ch->play();
  out = mix(mixer, 9000);
  EXPECT_NEAR(double(soundingFrames(out)), 8820, 2);
  EXPECT_NEAR(ch->time(), 0, 1e-9);

  ch->setPitch(0);  // holds silently in place
  ch->play();
  EXPECT_EQ(soundingFrames(mix(mixer, 50)), 0u);
  EXPECT_TRUE(ch->isPlaying());
  ch->setPitch(1.5f);
  mix(mixer, 1000);
  EXPECT_NEAR(ch->time(), 1500.0 / AudioClip::kRate, 1e-9);
}

// Most clips are held as 16-bit samples: the mixer plays them as the floats they stand for, copied
// at pitch 1 and through the resampler, fed a part at a time, at any other.
TEST_F(MixerTest, SixteenBitClipsPlayAsTheirFloats) {
  std::vector<float> s(4410);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = float(std::round(0.8 * 32767 * std::sin(2 * M_PI * 441 * double(i) / AudioClip::kRate))) / 32768.0f;
  auto clip = AudioClip::fromSamples("pcm", s);
  ASSERT_EQ(clip->sampleBytes(), 2 * s.size());
  auto ch = mixer.createChannel();
  ch->setClip(clip);
  ch->play();
  auto out = mix(mixer, s.size());
  for (size_t i = kFadeFrames; i < s.size(); ++i) ASSERT_EQ(out[i], s[i]) << i;  // past the fade-in
  ch->setPitch(2);
  ch->play();
  out = mix(mixer, s.size());
  EXPECT_NEAR(double(soundingFrames(out)), 2205, 2);
  for (size_t i = 500; i < 2000; ++i) ASSERT_NEAR(out[i], 0.8 * std::sin(2 * M_PI * 882 * double(i) / AudioClip::kRate), 2e-3) << i;
}

TEST_F(MixerTest, LoopMuteAndRestart) {
  auto ch = mixer.createChannel();
  ch->setClip(ramp(100));
  ch->setLoop(true);
  ch->play();
  auto out = mix(mixer, 250);
  EXPECT_FLOAT_EQ(out[230], 0.30f);  // third pass
  EXPECT_TRUE(ch->isPlaying());

  ch->setMute(true);  // silent once faded out, yet it keeps its place
  mix(mixer, kFadeFrames);
  EXPECT_EQ(soundingFrames(mix(mixer, 40)), 0u);
  ch->setMute(false);
  EXPECT_FLOAT_EQ(mix(mixer, kFadeFrames + 1)[kFadeFrames], float((250 + 2 * kFadeFrames + 40) % 100) / 100);

  ch->setClip(ramp(1000));
  ch->setLoop(false);
  ch->play();
  mix(mixer, 60);
  ch->play();  // a playing clip starts again from its beginning, the old sound fading out
  out = mix(mixer, 1200);
  EXPECT_FLOAT_EQ(out[kFadeFrames + 1], float(kFadeFrames + 1) / 1000);
  EXPECT_EQ(soundingFrames(out), 1000u);

  ch->play();
  ch->stop();  // before a sample of it was heard: nothing to fade
  EXPECT_EQ(soundingFrames(mix(mixer, 10)), 0u);
  ch->play();
  ch->setClip(constant(0.5f, 10));  // a new clip stops the channel
  EXPECT_FALSE(ch->isPlaying());
}

// Whatever happens to a sound in the middle of it, the output moves by no more than the sound's
// own steepest step: a 100 Hz tone at 0.8 moves 0.011 a sample, 0.029 at pitch 2.5; a click
// jumps by up to 0.8.
TEST_F(MixerTest, NoStepWhereASoundStartsStopsOrChanges) {
  constexpr size_t kPeak = 110 + 441 * 2;  // a crest of the 100 Hz tone, at pitch 1
  constexpr float kBound = 0.04f;
  using Mix = std::function<void(size_t)>;
  struct Case {
    const char* name;
    std::function<void(SoundChannel&)> setUp;
    std::function<void(std::unique_ptr<SoundChannel>&, const Mix&)> change;
    bool silentAfter;
  };
  const auto plays = [](SoundChannel& c) { c.play(); };
  const Case cases[] = {
      {"stop", plays, [](auto& c, const Mix&) { c->stop(); }, true},
      {"restart", plays, [](auto& c, const Mix&) { c->play(); }, false},
      {"another clip", plays, [](auto& c, const Mix&) { c->setClip(tone(300, 1000)); }, true},
      {"destroyed", plays, [](auto& c, const Mix&) { c.reset(); }, true},
      {"pitch up", plays, [](auto& c, const Mix&) { c->setPitch(2.5f); }, false},
      {"stop while shifted", [](SoundChannel& c) { c.setPitch(2.5f); c.play(); },
       [](auto& c, const Mix&) { c->stop(); }, true},
      {"held and let go", plays, [](auto& c, const Mix& mix) { c->setPitch(0); mix(500); c->setPitch(1); }, false},
      {"muted and back", plays, [](auto& c, const Mix& mix) { c->setMute(true); mix(500); c->setMute(false); }, false},
      {"volume down", plays, [](auto& c, const Mix&) { c->setVolume(0.1f); }, false},
      {"start on a crest", [](SoundChannel& c) { c.setClip(tone(100, 4410, 0.8f, M_PI / 2)); },
       [](auto& c, const Mix&) { c->play(); }, false},
      {"loop seams", [](SoundChannel& c) { c.setClip(tone(100, 882)); c.setLoop(true); c.play(); },
       [](auto&, const Mix&) {}, false},
      {"shifted loop seams", [](SoundChannel& c) { c.setClip(tone(100, 882)); c.setLoop(true); c.setPitch(1.5f); c.play(); },
       [](auto&, const Mix&) {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Mixer m;
    auto ch = m.createChannel();
    ch->setClip(tone(100, 44100));
    k.setUp(*ch);
    std::vector<float> out;
    Mix run = [&](size_t n) {
      auto more = mix(m, n);
      out.insert(out.end(), more.begin(), more.end());
    };
    run(kPeak);
    k.change(ch, run);
    size_t changed = out.size();
    run(3000);
    float worst = 0;
    for (size_t i = 1; i < out.size(); ++i) worst = std::max(worst, std::fabs(out[i] - out[i - 1]));
    EXPECT_LE(worst, kBound);
    EXPECT_GT(std::fabs(out[out.size() - 500]) + std::fabs(out[out.size() - 200]), k.silentAfter ? -1.0f : 0.0f);
    if (k.silentAfter) {
      EXPECT_EQ(soundingFrames(std::vector<float>(out.begin() + long(changed), out.end())), kFadeFrames - 1);
    }
  }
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
  EXPECT_EQ(out[2], 0.75f);
  EXPECT_EQ(out[60], 0.25f);

  for (float v : {0.8f, -0.8f}) {
    a->setClip(constant(v, 10));
    b->setClip(constant(v, 10));
    a->play();
    b->play();
    EXPECT_EQ(mix(mixer, 3)[2], v > 0 ? 1.0f : -1.0f);
    mix(mixer, 10);  // both end by themselves, with nothing to fade
  }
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

// An idle channel skips its history once that holds nothing but zeros: it must not skip it sooner.
TEST_F(MixerTest, LatestOutputAfterALongSilenceIsZerosThenTheNewPlay) {
  auto a = mixer.createChannel(), b = mixer.createChannel();
  a->setClip(ramp(1000));
  a->play();
  mix(mixer, 1000 + SoundChannel::kHistory / 2);
  std::vector<float> mid(SoundChannel::kHistory);
  a->latestOutput(mid.data(), mid.size());
  EXPECT_GT(mid[SoundChannel::kHistory / 2 - 10], 0.0f);  // the ramp's end, half a history back
  mix(mixer, SoundChannel::kHistory);
  b->setClip(ramp(1000));
  a->play();
  b->play();
  mix(mixer, 100);
  std::vector<float> fromA(SoundChannel::kHistory), fromB(SoundChannel::kHistory);
  a->latestOutput(fromA.data(), fromA.size());
  b->latestOutput(fromB.data(), fromB.size());
  EXPECT_EQ(fromA, fromB);
  EXPECT_GT(fromA.back(), 0.0f);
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
  ch->stop();
  mix(mixer, kFadeFrames);
  ch->setClip(constant(0.5f, 10));
  ch->setVolume(1);
  ch->setPitch(1);
  ch->play();
  EXPECT_EQ(mix(mixer, 20)[9], 0.5f);
}

// A clip still being converted when it is played: the play waits for it, but the output thread
// must go on mixing meanwhile (a wait under the mixer's lock would stall the sound device).
TEST_F(MixerTest, PlayingAClipStillConvertingLeavesTheOutputThreadFree) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto clip = std::make_shared<AudioClip>(
      "late", std::function<std::vector<float>()>([released] {
        released.wait();
        return std::vector<float>{0, 0, 0.5f, 0.5f};
      }),
      "sound/late");
  auto ch = mixer.createChannel();
  ch->setClip(clip);
  std::thread player([&] { ch->play(); });
  std::promise<std::vector<float>> mixedOut;  // a joined thread, not std::async (see AudioClipTest)
  auto mixed = mixedOut.get_future();
  std::thread output([&] { mixedOut.set_value(mix(mixer, 8)); });
  bool mixedWhileConverting = mixed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  player.join();
  output.join();
  ASSERT_TRUE(mixedWhileConverting);
  EXPECT_EQ(mixed.get(), std::vector<float>(8, 0.0f));
  EXPECT_TRUE(ch->isPlaying());
  EXPECT_EQ(mix(mixer, 4), (std::vector<float>{0, 0, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace gb
