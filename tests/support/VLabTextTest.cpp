/*
 * Checks the text and angle helpers against tables of inputs and exact results: splitting at a
 * separator, formatting a time, pulling a number out of a text and measuring the angle between two
 * points. The log is emptied and its echo silenced before each of these tests, because splitting
 * reports an empty source there and the tests read the lines back.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/device/Log.h"
#include "support/VLab.h"

namespace gb {
namespace {

using Items = std::vector<std::string>;

class VLabTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  // The echo setting belongs to the whole process, so it is turned back on for the tests that
  // follow.
  void TearDown() override { Log::setEcho(true); }
};

TEST_F(VLabTextTest, ParseStringSplitsAtOneCharacterSeparators) {
  struct Case {
    std::string source, separator;
    Items items;
  };
  // Leading spaces of an item are dropped and trailing ones kept. An empty item survives at the
  // start or in the middle but not at the end: a||b gives three items, a|b| gives two. A separator
  // of two characters, or of none, splits nothing.
  const Case cases[] = {
      {"a|b|c", "|", {"a", "b", "c"}},
      {"a| b", "|", {"a", "b"}},
      {"a |b", "|", {"a ", "b"}},
      {"a|b|", "|", {"a", "b"}},
      {"a||b", "|", {"a", "", "b"}},
      {"|a", "|", {"", "a"}},
      {"a|  ", "|", {"a"}},
      {" ", "|", {}},
      {"abc", "||", {"abc"}},
      {"  abc", "", {"abc"}},
      {"x a b ", "|", {"x a b "}},
      {"кот|пёс| ёж", "|", {"кот", "пёс", "ёж"}},
      {"один—два", "—", {"один", "два"}},  // a separator of several bytes is still one character
  };
  for (const Case& c : cases) EXPECT_EQ(VLab::parseString(c.source, c.separator), c.items) << '"' << c.source << '"';
  EXPECT_TRUE(Log::lines().empty());
}

TEST_F(VLabTextTest, ParseStringOfEmptyTextLogsAndGivesNothing) {
  EXPECT_TRUE(VLab::parseString("", "|").empty());
  EXPECT_EQ(Log::lines(), Items{"Источник, пустая строка"});
}

TEST_F(VLabTextTest, ParseStringKeepsBrokenUtf8BytesAsCharacters) {
  // 0xd0 opens a two-byte sequence that the separator does not continue, and 0xff occurs in no
  // UTF-8 text. Each passes through as a character of its own, and the separator between them is
  // still seen.
  EXPECT_EQ(VLab::parseString("\xd0|\xff", "|"), (Items{"\xd0", "\xff"}));
}

TEST_F(VLabTextTest, TimeStringForEachFormat) {
  struct Case {
    float time;
    int kol;
    const char* text;
  };
  // Format 0 rounds to whole seconds, 1 gives minutes and seconds, 2 adds hundredths, and the
  // other numbers tried give the plain float text. Format 1 cuts the seconds, so 59.9 gives 00:59.
  // In format 2 the hundredths round on their own: 0.996 has 99.6 of them, shown as 100 with no
  // carry into the seconds.
  const Case cases[] = {
      {59.6f, 0, "60"},          {2.5f, 0, "3"},           {-0.4f, 0, "0"},
      {125, 1, "02:05"},         {59.9f, 1, "00:59"},      {6000, 1, "100:00"},
      {-5, 1, "-01:-05"},        // floor for minutes, truncation for seconds
      {125.5f, 2, "02:05:50"},   {0.996f, 2, "00:00:100"}, {61.25f, 2, "01:01:25"},
      {125.5f, 3, "125.5"},      {0.1f, -1, "0.1"},        {125, 7, "125"},
  };
  for (const Case& c : cases) EXPECT_EQ(VLab::timeString(c.time, c.kol), c.text) << c.time << " kol " << c.kol;
}

TEST_F(VLabTextTest, StringFloatKeepsTheLeadingNumber) {
  struct Case {
    const char* source;
    const char* number;
  };
  // Everything but digits and dots is dropped first, so -3.5e2 becomes 3.52; the number then ends
  // before a second dot, so 1.2.3 gives 1.2 and ..5 gives a lone dot.
  const Case cases[] = {
      {"ab1.2.3", "1.2"}, {"..5", "."},   {"12a34", "1234"}, {"abc", ""},
      {"", ""},           {"-3.5e2", "3.52"}, {"Цена 12.50 руб.", "12.50"}, {".75", ".75"},
  };
  for (const Case& c : cases) EXPECT_EQ(VLab::StringFloat(c.source), c.number) << c.source;
}

// The hand-written scan must agree with the two regular expressions on every text; all short
// texts over digits, their ASCII neighbours, a dot, a letter and a UTF-8 lead byte.
TEST_F(VLabTextTest, StringFloatAgreesWithTheRegularExpressions) {
  const std::regex strip("[^0-9\\.]"), number("[0-9]*\\.?[0-9]*");
  // Seven characters in texts of up to four make 1 + 7 + 49 + 343 + 2401 = 2801 texts. The slash
  // and the colon sit just outside the digits in ASCII, so a range check off by one would show.
  const std::string alphabet = "09/:.a\xd0";
  std::vector<std::string> texts{""};
  for (size_t from = 0, len = 0; len < 4; ++len) {
    // The end is fixed before the pushes, so each round extends only the texts of the previous
    // length.
    size_t to = texts.size();
    for (size_t i = from; i < to; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  for (const std::string& t : texts) {
    std::string cleaned = std::regex_replace(t, strip, "");
    std::smatch m;
    // Each part of the pattern is optional, so the search matches right at the start, if need be
    // with empty text.
    std::regex_search(cleaned, m, number);
    ASSERT_EQ(VLab::StringFloat(t), m.str()) << t;
  }
}

TEST_F(VLabTextTest, AngleForTwoPoint) {
  struct Case {
    Vec2 a, b;
    float dopAngle, degrees;
  };
  // The angle is that of the vector from b to a: (3, 5) − (2, 4) = (1, 1) gives 45. Equal points
  // count as angle 0, which leaves dopAngle alone.
  const Case cases[] = {
      {{0, 1}, {0, 0}, 0, 90},   {{-1, 0}, {0, 0}, 0, 180}, {{0, -1}, {0, 0}, 0, -90},
      {{3, 5}, {2, 4}, 0, 45},   {{-1, 0}, {0, 0}, 90, 270},  // not wrapped after dopAngle
      {{2, 2}, {2, 2}, 15, 15},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VLab::AngleForTwoPoint(c.a, c.b, c.dopAngle), c.degrees) << c.a.x << "," << c.a.y;
}

}  // namespace
}  // namespace gb
