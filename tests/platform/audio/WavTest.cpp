/*
 * Builds small WAV files in memory, byte by byte, and checks how decodeWav, checkWav and encodeWav
 * treat them. Low-level helpers append little-endian numbers and chunk names, the chunk builders
 * put these together, and riff wraps the finished chunks in a header. The builders accept
 * contradictory values, so the same path makes good and damaged files. Decoded samples are
 * compared exactly, rejections by a part of the error text, and encoded files both against a
 * hand-built header and through the decoder.
 */
#include "platform/audio/Wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace gb {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// Appends exactly four characters and no terminator, so a shorter name needs its padding, as in
// "fmt ".
void tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// The cases fill this by position, so reordering the fields would silently change what they mean.
struct Fmt {
  int code = 1, channels = 1, rate = 44100, bits = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
  bool extensible = false;
};

Bytes fmtChunk(const Fmt& f) {
  Bytes b;
  tag(b, "fmt ");
  // The division drops fractions: 12-bit mono would give 1 and 4-bit mono 0, so those cases pass a
  // block size of their own.
  int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
  // The size leaves out the chunk's own 8-byte header: 16 bytes of basic fields, plus 24 for the
  // extension (2 for its length, 22 for its content).
  put32(b, f.extensible ? 40 : 16);
  put16(b, f.extensible ? 0xfffe : f.code);
  put16(b, f.channels);
  put32(b, f.rate);
  put32(b, f.rate * align);
  put16(b, align);
  put16(b, f.bits);
  if (f.extensible) {
    put16(b, 22);
    put16(b, f.bits);
    put32(b, 0);
    put16(b, f.code);  // sub-format GUID, first two bytes
    b.insert(b.end(), 14, 0);
  }
  return b;
}

// A claimed size of 0 or more replaces the real one in the header, while the payload stays as
// given; that is how a file cut short is made.
Bytes dataChunk(const Bytes& payload, int64_t claimed = -1) {
  Bytes b;
  tag(b, "data");
  put32(b, uint32_t(claimed >= 0 ? claimed : int64_t(payload.size())));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// The chunks go into body first because the size in front counts "WAVE" and the chunks, but not
// the 8 bytes of "RIFF" and the size itself. No pad bytes are added here: a chunk of odd size that
// others follow must bring its own.
Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes body;
  tag(body, "WAVE");
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  tag(b, "RIFF");
  put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes floats(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    // Copies the bit pattern, not the value: 0.5f is 0x3f000000 and is stored as 00 00 00 3f.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(b, u);
  }
  return b;
}

struct GoodCase {
  const char* what;
  Bytes file;
  int rate, channels;
  std::vector<float> samples;
};

// Samples are scaled by half their integer range, so the lowest value gives exactly -1. 8-bit
// samples are unsigned around 128: 0 gives (0 - 128) / 128 = -1 and 255 gives 127/128. In 24 bits,
// ff ff ff is -1 and must keep its sign to give -1/8388608.
TEST(WavDecodeTest, ReadsEverySupportedEncoding) {
  Bytes oddList;
  tag(oddList, "LIST");
  put32(oddList, 3);
  oddList.insert(oddList.end(), {'a', 'b', 'c', 0});  // odd size plus its pad byte
  std::vector<GoodCase> cases = {
      {"8-bit", riff({fmtChunk({1, 1, 8000, 8}), dataChunk({0, 128, 255})}), 8000, 1, {-1, 0, 127 / 128.0f}},
      {"16-bit", riff({fmtChunk({}), dataChunk({0x00, 0x80, 0, 0, 0x00, 0x40})}), 44100, 1, {-1, 0, 0.5f}},
      {"24-bit",
       riff({fmtChunk({1, 1, 48000, 24}), dataChunk({0, 0, 0x80, 0, 0, 0x40, 0xff, 0xff, 0xff})}),
       48000,
       1,
       {-1, 0.5f, -1 / 8388608.0f}},
      {"32-bit",
       riff({fmtChunk({1, 1, 22050, 32}), dataChunk({0, 0, 0, 0x80, 0, 0, 0, 0x40})}),
       22050,
       1,
       {-1, 0.5f}},
      {"float stereo",
       riff({fmtChunk({3, 2, 44100, 32}), dataChunk(floats({0.25f, -0.75f}))}),
       44100,
       2,
       {0.25f, -0.75f}},
      {"extensible float",
       riff({fmtChunk({3, 1, 44100, 32, -1, true}), dataChunk(floats({0.5f}))}),
       44100,
       1,
       {0.5f}},
      {"odd chunk before the data", riff({fmtChunk({}), oddList, dataChunk({0x00, 0x40})}), 44100, 1, {0.5f}},
      {"not-a-number float becomes silence",
       riff({fmtChunk({3, 1, 44100, 32}), dataChunk(floats({std::numeric_limits<float>::quiet_NaN()}))}),
       44100,
       1,
       {0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    WavData w = decodeWav(c.file);
    EXPECT_EQ(w.sampleRate, c.rate);
    EXPECT_EQ(w.channels, c.channels);
    // Exact equality also proves the not-a-number case, since a NaN left in the samples would not
    // equal 0.
    EXPECT_EQ(w.samples, c.samples);
  }
}

TEST(WavDecodeTest, RejectsDamagedOrUnsupportedFilesWithAReason) {
  Bytes good = riff({fmtChunk({}), dataChunk({1, 0, 2, 0})});
  Bytes notWave = good;
  // Offset 8 is the first letter of "WAVE", after "RIFF" and the 4-byte size.
  notWave.at(8) = 'A';
  struct BadCase {
    const char* what;
    Bytes file;
    const char* reason;
  };
  // Each file is meant to fail for its own reason. For example, 16-bit stereo needs 4-byte frames,
  // so a block size of 2 is wrong, and 6 bytes of data end halfway through the second frame.
  std::vector<BadCase> cases = {
      {"empty", {}, "shorter than a RIFF header"},
      {"other RIFF", notWave, "not a RIFF WAVE"},
      {"no format", riff({dataChunk({0, 0})}), "data before the format"},
      {"no chunks", riff({}), "no format chunk"},
      {"no data", riff({fmtChunk({})}), "no data chunk"},
      {"three channels", riff({fmtChunk({1, 3, 44100, 16}), dataChunk({})}), "3 channels"},
      {"12-bit", riff({fmtChunk({1, 1, 44100, 12, 2}), dataChunk({})}), "12-bit PCM"},
      {"16-bit float", riff({fmtChunk({3, 1, 44100, 16}), dataChunk({})}), "16-bit float"},
      {"ADPCM", riff({fmtChunk({2, 1, 44100, 4, 1}), dataChunk({})}), "unsupported encoding 2"},
      {"zero rate", riff({fmtChunk({1, 1, 0, 16}), dataChunk({})}), "sample rate 0"},
      {"wrong block size", riff({fmtChunk({1, 2, 44100, 16, 2}), dataChunk({})}), "block size"},
      {"data cut short", riff({fmtChunk({}), dataChunk({1, 0}, 4000)}), "truncated"},
      {"half a frame", riff({fmtChunk({1, 2, 44100, 16}), dataChunk({1, 0, 2, 0, 3, 0})}),
       "inside a sample frame"},
  };
  // The check that a stored clip gets before its samples are converted says the same.
  for (auto read : {+[](const Bytes& b) { decodeWav(b); }, +[](const Bytes& b) { checkWav(b); }})
    for (auto& c : cases) {
      SCOPED_TRACE(c.what);
      try {
        read(c.file);
        // Reached only when nothing was thrown; it records the failure and lets the remaining
        // cases run.
        ADD_FAILURE() << "accepted";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      }
    }
  EXPECT_NO_THROW(checkWav(good));
}

// Every prefix of a valid file either decodes or fails cleanly: no read past the end.
TEST(WavDecodeTest, EveryTruncationFailsCleanly) {
  Bytes good = riff({fmtChunk({3, 2, 44100, 32, -1, true}), dataChunk(floats({0.1f, 0.2f, 0.3f, 0.4f}))});
  // The loop stops before the full 84 bytes, so each length tried lacks something: part of a
  // header, the data chunk, or samples that the data header promises. All of them must throw.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + long(n));
    EXPECT_THROW(decodeWav(cut), Error) << n << " bytes";
    EXPECT_THROW(checkWav(cut), Error) << n << " bytes";
  }
  EXPECT_EQ(decodeWav(good).samples.size(), 4u);
}

// The samples are stored as 32-bit floats, so even 0.123f must come back bit for bit and no
// tolerance is needed.
TEST(WavEncodeTest, RoundTripsThroughTheDecoder) {
  std::vector<float> in = {0, 0.5f, -1, 1, 0.123f};
  WavData w = decodeWav(encodeWav(in, 44100));
  EXPECT_EQ(w.sampleRate, 44100);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.samples, in);
}

// Strict readers (sox among them) warn about float samples in a format chunk without its cbSize
// field or without a fact chunk, and sox also about the extensible format's mono header.
TEST(WavEncodeTest, FloatSamplesGoInTheExtendedFormatChunkWithAFactChunk) {
  Bytes expected;
  tag(expected, "RIFF");
  // 50 is "WAVE" (4), the format chunk (8 + 18), the fact chunk (8 + 4) and the data header (8);
  // the other 8 are two 4-byte samples.
  put32(expected, 50 + 8);
  tag(expected, "WAVE");
  tag(expected, "fmt ");
  put32(expected, 18);
  for (uint32_t v : {3u, 1u}) put16(expected, v);  // IEEE float, mono
  for (uint32_t v : {48000u, 48000u * 4}) put32(expected, v);
  for (uint32_t v : {4u, 32u, 0u}) put16(expected, v);  // block, bits, cbSize
  tag(expected, "fact");
  put32(expected, 4);
  put32(expected, 2);  // frames
  tag(expected, "data");
  put32(expected, 8);

  Bytes file = encodeWav(std::vector<float>{0.25f, -1}, 48000);
  // The expected bytes stop after the data header, so the file is longer by the two samples, which
  // the decoder checks below.
  ASSERT_EQ(file.size(), expected.size() + 8);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + long(expected.size())), expected);
  EXPECT_EQ(decodeWav(file).samples, (std::vector<float>{0.25f, -1}));
}

}  // namespace
}  // namespace gb
