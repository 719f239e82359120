/*
 * Runs SdlCapture under a Microphone, once against a raw file played by SDL's disk driver and once
 * with a driver that does not exist. The first test captures past the end of a known ramp and
 * compares the whole buffer with it; the second expects the start to fail with one logged reason.
 */
#include "platform/backend/sdl/SdlCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "helpers/ScratchFolder.h"
#include "platform/audio/Microphone.h"
#include "platform/device/Log.h"

namespace gb {
namespace {

// SDL's disk driver plays a raw file as the capture device, so the samples can be checked.
TEST(SdlCaptureTest, DeliversTheDeviceSamplesAsMonoFloat) {
  Log::setEcho(false);
  test::ScratchFolder dir;
  std::vector<float> heard(4096);
  for (size_t i = 0; i < heard.size(); ++i) heard[i] = float(i % 100) / 100.0f;
  std::string raw(heard.size() * sizeof(float), '\0');
  std::memcpy(raw.data(), heard.data(), raw.size());
  auto input = dir.write("in.raw", raw);
  // Declared before the microphone, so the variables are still set when it is destroyed.
  test::ScopedEnv driver("SDL_AUDIODRIVER", "disk"), in("SDL_DISKAUDIOFILEIN", input.string()),
      out("SDL_DISKAUDIOFILE", (dir / "out.raw").string()), delay("SDL_DISKAUDIODELAY", "1");

  Microphone mic;
  mic.setSource(std::make_unique<SdlCapture>());
  ASSERT_TRUE(mic.start());
  ASSERT_TRUE(mic.waitForFirstSamples(10));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (mic.totalCaptured() < heard.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  mic.stop();
  const uint64_t total = mic.totalCaptured();
  ASSERT_GE(total, heard.size());
  // Below this bound at least one file sample is still in the buffer; from it on, the loop would
  // compare silence only.
  ASSERT_LT(total, Microphone::kBufferSamples + heard.size()) << "the file already left the buffer";

  // Sample j of the buffer is sample total - size + j of the stream: the file, then silence.
  std::vector<float> buf(Microphone::kBufferSamples);
  mic.latest(buf.data(), buf.size());
  for (size_t j = 0; j < buf.size(); ++j) {
    // Signed, because s is negative when less than a full buffer was captured: a total 10 short of
    // the buffer size makes j = 0 sample -10, expected as 0.
    int64_t s = int64_t(total) - int64_t(buf.size()) + int64_t(j);
    float expected = s >= 0 && size_t(s) < heard.size() ? heard[size_t(s)] : 0.0f;
    ASSERT_FLOAT_EQ(buf[j], expected) << "stream sample " << s;
  }
  Log::setEcho(true);
}

TEST(SdlCaptureTest, NoDeviceFailsWithTheReason) {
  Log::clear();
  Log::setEcho(false);
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  Microphone mic;
  mic.setSource(std::make_unique<SdlCapture>());
  EXPECT_FALSE(mic.start());
  ASSERT_EQ(Log::lines().size(), 1u);
  EXPECT_TRUE(Log::contains("capture device cannot capture ("));
  Log::setEcho(true);
}

}  // namespace
}  // namespace gb
