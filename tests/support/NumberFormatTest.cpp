/*
 * Checks two number-to-text helpers against tables of values. One rounds a double to a whole
 * number and pads it with zeros; the other writes a float with the fewest digits that read back as
 * the same value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "support/NumberFormat.h"

namespace gb {
namespace {

TEST(NumberFormatTest, WholePatternsRoundHalvesAwayFromZeroAndPad) {
  struct Case {
    double value;
    int minDigits;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The padding counts digits without the sign, so -5 with 2 gives -05. Longer numbers are not
  // cut: 99.5 rounds to 100. A negative value that rounds to zero loses its sign, and the texts
  // for NaN and infinity are not padded.
  const Case cases[] = {
      {0.5, 1, "1"},          {1.5, 1, "2"},      {2.5, 1, "3"},  // not to even
      {-2.5, 1, "-3"},        {59.6, 1, "60"},    {0.49999999999999994, 1, "0"},  // floor(x + 0.5) gives 1
      {-0.4, 1, "0"},         {-0.0, 1, "0"},     {0, 2, "00"},
      {5, 2, "05"},           {-5, 2, "-05"},     {99.5, 2, "100"},
      {1234, 2, "1234"},      {1e20, 1, "100000000000000000000"},
      {std::nan(""), 2, "NaN"}, {inf, 1, "Infinity"}, {-inf, 2, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatWhole(c.value, c.minDigits), c.text) << c.value << " / " << c.minDigits;
}

TEST(NumberFormatTest, WholeRejectsDigitCountsOutsideItsRange) {
  EXPECT_THROW(formatWhole(1, 0), Error);
  EXPECT_THROW(formatWhole(1, 33), Error);
  EXPECT_EQ(formatWhole(1, 32), std::string(31, '0') + "1");
}

TEST(NumberFormatTest, FloatGivesTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  // A third needs eight digits to read back as the same float, while 0.1 needs one.
  const Case cases[] = {
      {125.5f, "125.5"}, {125.0f, "125"},  {0.1f, "0.1"},   {1.0f / 3.0f, "0.33333334"},
      {-0.25f, "-0.25"}, {1e7f, "1e+07"}, {std::nanf(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFloat(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace gb
