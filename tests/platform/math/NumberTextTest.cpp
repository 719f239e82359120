/*
 * Checks the conversions between numbers and text: shortest form, whole number and parsing. Fixed
 * tables run through both the default functions and their portable counterparts, which must agree.
 * Where the standard library offers to_chars for floating point, random bit patterns also compare
 * the portable forms with it.
 */
#include "platform/math/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <version>

namespace gb {
namespace {

struct FloatCase {
  float value;
  const char* text;
};

// Both the library's and the portable forms give these texts, so a name built from a number
// ("img_1500") comes out the same in every build.
TEST(NumberText, ShortestFloatPicksTheShorterOfFixedAndScientific) {
  // The shorter text wins: 1e7 is "1e+07" (5 characters) rather than "10000000" (8). On a tie the
  // fixed form is taken, as with "0.001" against "1e-03". 123456789 prints as 123456792 because
  // that is the nearest float, and its nine digits are still shorter than the scientific form.
  const FloatCase cases[] = {
      {1500, "1500"},       {0.1f, "0.1"},          {125.5f, "125.5"},   {1e7f, "1e+07"},
      {-2.5e-5f, "-2.5e-05"}, {0, "0"},             {-0.0f, "-0"},       {1, "1"},
      {100, "100"},         {123456789.f, "123456792"}, {1.234568e15f, "1.234568e+15"}, {0.001f, "0.001"}, {1e-4f, "1e-04"},
      {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {16777216.f, "16777216"},
      {std::numeric_limits<float>::infinity(), "inf"}, {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(shortestText(c.value), c.text) << c.text;
    EXPECT_EQ(portable::shortestText(c.value), c.text) << c.text;
  }
}

TEST(NumberText, ShortestDoubleAndWholeNumbers) {
  EXPECT_EQ(portable::shortestText(0.1), "0.1");
  EXPECT_EQ(portable::shortestText(1e21), "1e+21");
  EXPECT_EQ(portable::shortestText(123456789012.0), "123456789012");
  EXPECT_EQ(portable::shortestText(5e-324), "5e-324");
  // Halves go to the even neighbour, so 2.5 gives "2" and 3.5 gives "4". Large values are written
  // out in full, never with an exponent.
  const std::pair<double, const char*> whole[] = {
      {1500, "1500"}, {-3, "-3"}, {0, "0"}, {1e22, "10000000000000000000000"}, {2.5, "2"}, {3.5, "4"}};
  for (auto& [value, text] : whole) {
    EXPECT_EQ(wholeText(value), text) << text;
    EXPECT_EQ(portable::wholeText(value), text) << text;
  }
  // The largest double has 309 digits before the point, which the text must hold without being
  // cut.
  EXPECT_EQ(portable::wholeText(1.7976931348623157e308).size(), 309u);
}

TEST(NumberText, ParseTakesTheWholeTextInTheGeneralFormOnly) {
  // One character left over, even a space, rejects the whole text, and so does a leading plus.
  // Values out of range are rejected as well, though 1e-310, which a double can still hold as a
  // subnormal, is accepted.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1.5", 1.5},   {"-2", -2.0},       {".5", 0.5},        {"1.", 1.0},         {"1e3", 1000.0},
      {"2.5E-1", 0.25}, {"1e-310", 1e-310}, {"", std::nullopt}, {"-", std::nullopt}, {"+1", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"0x10", std::nullopt}, {"1e", std::nullopt},
      {"1,5", std::nullopt}, {"abc", std::nullopt}, {"1e999", std::nullopt}, {"1e-999", std::nullopt},
      {"--1", std::nullopt},
  };
  for (auto& [text, expected] : cases) {
    EXPECT_EQ(parseDouble(text), expected) << '"' << text << '"';
    EXPECT_EQ(portable::parseDouble(text), expected) << '"' << text << '"';
  }
  EXPECT_TRUE(std::isinf(*portable::parseDouble("inf")));
  // NaN differs even from itself, so the table's equality check could not cover it.
  EXPECT_TRUE(std::isnan(*portable::parseDouble("nan")));
}

#ifdef __cpp_lib_to_chars
// Bits must be an unsigned type of the same size as T, since its bytes are copied over the value.
template <class T, class Bits>
void expectPortableMatchesLibrary(int samples) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  for (int i = 0; i < samples; ++i) {
    Bits bits = Bits(rng());
    T value;
    std::memcpy(&value, &bits, sizeof value);
    // Random bits also form infinities and NaNs; a NaN would fail the comparison below even when
    // parsed correctly.
    if (!std::isfinite(value)) continue;
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    ASSERT_EQ(portable::shortestText(value), std::string(text, end)) << "bits " << bits;
    // The cast matters for float: "0.1" parses to the double 0.1, which equals 0.1f only after
    // narrowing.
    ASSERT_EQ(T(*portable::parseDouble(std::string(text, end))), value) << text;
  }
}

TEST(NumberText, PortableFormsMatchTheLibraryOnRandomNumbers) {
  expectPortableMatchesLibrary<float, uint32_t>(200000);
  expectPortableMatchesLibrary<double, uint64_t>(100000);
}
#endif

}  // namespace
}  // namespace gb
