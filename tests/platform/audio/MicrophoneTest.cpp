/*
 * Checks how Microphone keeps what a source pushes into it, how it waits for the first samples,
 * and how a scripted signal follows the time it is fed. Samples go from the source through push()
 * into a ring of kBufferSamples, which latest(), position() and snapshot() then read. ManualSource
 * delivers when a test pushes, ScriptedMic when feed() moves time on. The microphone owns its
 * source, so the tests steer it through a raw pointer that is good only while that source is
 * installed.
 */
#include "platform/audio/Microphone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/backend/headless/ScriptedMic.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// Hands over whatever the test pushes, as a device on its own thread would.
class ManualSource : public MicrophoneSource {
 public:
  std::string name() const override { return "manual"; }
  bool start(Microphone& sink) override {
    sink_ = &sink;
    ++starts;
    return true;
  }
  void stop() override { sink_ = nullptr; }
  bool deliversInRealTime() const override { return true; }
  bool arrivesDuringWaits() const override { return duringWaits; }
  void push(const std::vector<float>& v) {
    if (sink_) sink_->push(v.data(), v.size());
  }
  // Borrowed from start() until stop(); while it is null, push() drops its samples.
  Microphone* sink_ = nullptr;
  int starts = 0;
  // True stands for a device that can deliver while waitForFirstSamples() blocks, false for one
  // that cannot.
  bool duringWaits = true;
};

// Each sample's value is its own index, so a value read back tells which sample it was. Floats
// hold whole numbers exactly up to 16777216.
std::vector<float> count(size_t from, size_t n) {
  std::vector<float> v(n);
  std::iota(v.begin(), v.end(), float(from));
  return v;
}

class MicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override { Log::setEcho(true); }
  Microphone mic;
};

TEST_F(MicrophoneTest, LoopingBufferWrapsAndGivesTheLatestOldestFirst) {
  auto owned = std::make_unique<ManualSource>();
  ManualSource* src = owned.get();
  mic.setSource(std::move(owned));
  ASSERT_TRUE(mic.start());
  EXPECT_EQ(mic.position(), 0u);

  src->push(count(0, 300));
  std::vector<float> out(400);
  // 400 asked for and 300 heard: the first 100 places are padding, and sample 0 lands at index
  // 100. As its value is 0 too, it is out[101] that proves the alignment.
  mic.latest(out.data(), 400);
  EXPECT_EQ(out[99], 0.0f);  // not yet heard: silence
  EXPECT_EQ(out[100], 0.0f);
  EXPECT_EQ(out[101], 1.0f);
  EXPECT_EQ(out[399], 299.0f);

  src->push(count(300, Microphone::kBufferSamples));  // past the end of the second
  uint64_t total = 300 + Microphone::kBufferSamples;
  // A push of exactly one buffer brings the position round to 300 again, while the total goes on
  // growing.
  EXPECT_EQ(mic.position(), total % Microphone::kBufferSamples);
  EXPECT_EQ(mic.totalCaptured(), total);
  std::vector<float> last(1000);
  EXPECT_EQ(mic.latest(last.data(), last.size()), 1000u);
  for (size_t i = 0; i < last.size(); ++i) ASSERT_EQ(last[i], float(total - 1000 + i)) << i;

  std::vector<float> whole(Microphone::kBufferSamples + 5);
  // Asking for more than the ring holds is capped, not padded in front: the oldest kept sample,
  // number 300, comes first.
  EXPECT_EQ(mic.latest(whole.data(), whole.size()), Microphone::kBufferSamples);
  EXPECT_EQ(whole[0], float(total - Microphone::kBufferSamples));
  auto clip = mic.snapshot();
  EXPECT_EQ(clip->sampleCount(), Microphone::kBufferSamples);
  EXPECT_EQ(clip->samples()[clip->sampleCount() - 1], float(total - 1));

  src->push(count(0, Microphone::kBufferSamples * 2 + 7));  // one push longer than the buffer
  mic.latest(last.data(), 3);
  // Indexes start at 0, so the last of the 2 * kBufferSamples + 7 values is 2 * kBufferSamples +
  // 6.
  EXPECT_EQ(last[2], float(Microphone::kBufferSamples * 2 + 6));

  ASSERT_TRUE(mic.start());  // a new start hears from scratch
  EXPECT_EQ(mic.position(), 0u);
  mic.latest(last.data(), 1);
  EXPECT_EQ(last[0], 0.0f);
  mic.stop();
  src->push(count(1, 10));  // nothing is taken after stop
  EXPECT_EQ(mic.totalCaptured(), 0u);
}

TEST_F(MicrophoneTest, WaitingForFirstSamplesNeverStalls) {
  auto owned = std::make_unique<ManualSource>();
  ManualSource* src = owned.get();
  mic.setSource(std::move(owned));
  ASSERT_TRUE(mic.start());
  EXPECT_FALSE(mic.waitForFirstSamples(0));  // a device that says nothing
  EXPECT_TRUE(Log::contains("no samples arrived"));

  // Pushed from a second thread because this one is blocked in the wait.
  std::thread device([&] { src->push(count(1, 512)); });
  EXPECT_TRUE(mic.waitForFirstSamples(30));  // returns as soon as they arrive
  device.join();

  auto scripted = std::make_unique<ScriptedMic>();
  ScriptedMic* s = scripted.get();
  // The microphone takes over the new source here, so src must not be used from now on.
  mic.setSource(std::move(scripted));  // switched while capturing: capture goes on from it
  EXPECT_TRUE(mic.isCapturing());
  EXPECT_TRUE(mic.waitForFirstSamples(30));  // a headless source delivers its first block at once
  EXPECT_EQ(mic.position(), ScriptedMic::kDeviceBlock);

  s->hearNothing();
  ASSERT_TRUE(mic.start());
  Log::clear();
  EXPECT_FALSE(mic.waitForFirstSamples(30));  // at once: nothing can come while the main loop waits
  // The fruitless wait is logged once.
  EXPECT_EQ(Log::lines().size(), 1u);

  s->unplug();
  Log::clear();
  EXPECT_FALSE(mic.start());
  EXPECT_FALSE(mic.isCapturing());
  EXPECT_TRUE(Log::contains("cannot capture"));
  EXPECT_FALSE(mic.waitForFirstSamples(30));

  // The browser's samples come between frames, on the thread that would wait for them.
  auto browser = std::make_unique<ManualSource>();
  browser->duringWaits = false;
  ManualSource* b = browser.get();
  mic.setSource(std::move(browser));
  ASSERT_TRUE(mic.start());
  Log::clear();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(mic.waitForFirstSamples(30));
  // A limit well under the 30 asked for shows that the wait was not sat out, with slack for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  // Unlike the silent device above, this is no failure: the samples may still come after the
  // frame, so nothing is logged.
  EXPECT_TRUE(Log::lines().empty());
  b->push(count(1, 512));
  EXPECT_TRUE(mic.waitForFirstSamples(30));
}

TEST_F(MicrophoneTest, ScriptedSignalsFollowTheVirtualClockExactly) {
  auto scripted = std::make_unique<ScriptedMic>();
  ScriptedMic* s = scripted.get();
  mic.setSource(std::move(scripted));
  s->hearTone(1.0f, 441, ScriptedMic::Shape::Square);
  ASSERT_TRUE(mic.start());
  // 60 steps of 735 samples make exactly 44100; rounding in 1.0 / 60 must not lose or add one.
  for (int i = 0; i < 60; ++i) mic.feed(1.0 / 60);
  EXPECT_EQ(mic.totalCaptured(), 44100u);
  std::vector<float> w(256);
  mic.latest(w.data(), w.size());
  float sumAbs = 0;
  for (float v : w) sumAbs += std::abs(v);
  // A square wave at 1.0 has magnitude 1 in either half of its period, so the mean holds wherever
  // the window falls.
  EXPECT_FLOAT_EQ(sumAbs / 256, 1.0f);

  ASSERT_TRUE(mic.start());
  EXPECT_TRUE(mic.waitForFirstSamples());  // the first block comes early and is paid back
  for (int i = 0; i < 30; ++i) mic.feed(1.0 / 30);
  // Were the early block not taken off the later feeds, the total would be 44100 + kDeviceBlock.
  EXPECT_EQ(mic.totalCaptured(), 44100u);

  s->hearTone(0.01f, 0, ScriptedMic::Shape::Constant);
  mic.feed(0.01);
  mic.latest(w.data(), 1);
  EXPECT_EQ(w[0], 0.01f);

  s->hearClip(AudioClip::fromSamples("three", {0.1f, 0.2f, 0.3f}));
  // Time for exactly 7 samples: two passes of the three-sample clip and the start of a third.
  mic.feed(7.0 / 44100);
  mic.latest(w.data(), 7);
  EXPECT_EQ(std::vector<float>(w.begin(), w.begin() + 7),
            (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f}));

  s->hearSilence();
  // Exactly as many samples as are read back, so one left over from the clip would spoil the count
  // of zeros.
  mic.feed(256.0 / 44100);
  mic.latest(w.data(), 256);
  EXPECT_EQ(std::count(w.begin(), w.end(), 0.0f), 256);
}

}  // namespace
}  // namespace gb
