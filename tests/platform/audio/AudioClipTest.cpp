#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "helpers/ScratchFolder.h"
#include "platform/Error.h"
#include "platform/audio/Wav.h"
#include "platform/device/Language.h"
#include "platform/device/Log.h"
#include "platform/store/ResourceStore.h"

namespace gb {
namespace {

std::string asText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A 16-bit stereo WAV file of the given frames (left, right).
std::vector<uint8_t> stereo16(int rate, const std::vector<std::pair<int16_t, int16_t>>& frames) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                            'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2,   0};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(uint32_t(rate), 4);
  put(uint32_t(rate) * 4, 4);
  put(4, 2);
  put(16, 2);
  for (char c : std::string("data")) b.push_back(uint8_t(c));
  put(uint32_t(frames.size() * 4), 4);
  for (auto [l, r] : frames) {
    put(uint16_t(l), 2);
    put(uint16_t(r), 2);
  }
  return b;
}

TEST(AudioClipTest, ConvertsToMonoAtTheMixerRate) {
  // 22050 Hz stereo: mixed down, then every sample doubled in count with midpoints between.
  auto clip = AudioClip::fromWav("voice", stereo16(22050, {{16384, 0}, {16384, 16384}, {-16384, -16384}}));
  EXPECT_EQ(clip->name(), "voice");
  ASSERT_EQ(clip->sampleCount(), 6u);
  std::vector<float> got = clip->samples().floats();
  std::vector<float> want = {0.25f, 0.375f, 0.5f, 0.0f, -0.5f, -0.5f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
  EXPECT_DOUBLE_EQ(clip->length(), 6.0 / 44100);

  auto fast = AudioClip::fromSamples("mic", std::vector<float>(88200, 0.5f), 88200);
  EXPECT_EQ(fast->sampleCount(), 44100u);
  EXPECT_TRUE(fast->resourcePath().empty());
}

// Clips are held as 16-bit samples where that loses nothing, else as floats; either way they read
// back as the floats they were made of.
TEST(AudioClipTest, SamplesThatFitSixteenBitsAreHeldInThemAndReadBackExactly) {
  auto file = [](int rate, std::vector<int16_t> mono) {
    std::vector<std::pair<int16_t, int16_t>> frames;
    for (int16_t v : mono) frames.push_back({v, v});  // both sides alike: mixed down exactly
    return AudioClip::fromWav("file", stereo16(rate, frames));
  };
  struct Case {
    const char* what;
    std::shared_ptr<AudioClip> clip;
    std::vector<float> want;
    size_t bytesPerSample;
  } cases[] = {
      {"a 16-bit file at the mixer's rate", file(AudioClip::kRate, {-32768, 32767, 1, -1, 0}),
       {-1.0f, 32767 / 32768.0f, 1 / 32768.0f, -1 / 32768.0f, 0.0f}, 2},
      {"resampled between 16-bit steps", file(AudioClip::kRate / 2, {1, 2}), {1 / 32768.0f, 1.5f / 32768.0f, 2 / 32768.0f, 2 / 32768.0f}, 4},
      {"floats", AudioClip::fromSamples("floats", {0.1f, -0.3f, 1.0f}), {0.1f, -0.3f, 1.0f}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.clip->samples().floats(), c.want);
    EXPECT_EQ(c.clip->sampleBytes(), c.want.size() * c.bytesPerSample);
    float part[2];
    c.clip->samples().read(1, 2, part);
    EXPECT_EQ(part[0], c.want[1]);
    EXPECT_EQ(part[1], c.want[2]);
  }
}

TEST(AudioClipTest, LoadsFromTheResourceStoreByPath) {
  Log::setEcho(false);
  test::ScratchFolder dir;
  dir.write("sound/click.wav", asText(encodeWav(std::vector<float>{0.5f, -0.5f}, 44100)));
  dir.write("sound/broken.wav", "RIFF\x10\0\0\0WAVEdata");
  ResourceStore::setOverride(dir.path());

  auto click = AudioClip::load("sound/click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name(), "click");
  EXPECT_EQ(click->resourcePath(), "sound/click");
  EXPECT_EQ(click->sampleCount(), 2u);
  EXPECT_EQ(AudioClip::load("sound/click"), click);  // one clip per path while it is held

  // The same path in Russian is the Russian file, held apart from the English one.
  dir.write("sound/ru/click.wav", asText(encodeWav(std::vector<float>{0.25f, 0.25f, 0.25f}, 44100)));
  Language::setOverride("ru");
  auto russian = AudioClip::load("sound/click");
  Language::clearOverride();
  ASSERT_TRUE(russian);
  EXPECT_EQ(russian->sampleCount(), 3u);
  EXPECT_EQ(russian->resourcePath(), "sound/click");
  EXPECT_EQ(AudioClip::load("sound/click"), click);

  EXPECT_EQ(AudioClip::load("sound/absent"), nullptr);
  try {
    AudioClip::load("sound/broken");
    ADD_FAILURE() << "a damaged file gave a clip";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
  }
  ResourceStore::setOverride(std::nullopt);
  Log::setEcho(true);
}

// Samples made later are made once, whichever threads look at them and however many at once:
// each look gets the same samples, and a conversion that fails leaves the clip silent, logged.
TEST(AudioClipTest, LateSamplesAreMadeOnceForEveryThreadThatLooks) {
  std::atomic<int> runs{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  AudioClip clip("late", std::function<std::vector<float>()>([&] {
                   ++runs;
                   released.wait();
                   return std::vector<float>{0.25f, -0.25f, 0.5f};
                 }),
                 "sound/late");
  // Threads joined, not std::async: the browser build's pool takes a detached thread back only
  // when the main thread returns to the browser, which a test never does.
  std::vector<std::vector<float>> seen(4);
  std::vector<std::thread> looks;
  for (auto& out : seen)
    looks.emplace_back([&clip, &out] { out = clip.samples().floats(); });
  release.set_value();
  for (auto& t : looks) t.join();
  for (auto& out : seen) EXPECT_EQ(out, (std::vector<float>{0.25f, -0.25f, 0.5f}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clip.sampleCount(), 3u);

  Log::setEcho(false);
  Log::clear();
  AudioClip failed("bad", std::function<std::vector<float>()>([]() -> std::vector<float> {
                     throw Error("out of memory");
                   }),
                   "sound/bad");
  EXPECT_EQ(failed.sampleCount(), 0u);
  EXPECT_NE(Log::lastError().find("\"bad\" is left silent: out of memory"), std::string::npos) << Log::lastError();
  Log::setEcho(true);
}

}  // namespace
}  // namespace gb
