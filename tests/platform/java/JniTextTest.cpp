/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions. Well-formed text must come
 * back byte for byte, and malformed input must give U+FFFD in place of the broken part while its
 * valid neighbours stay.
 */
#include <gtest/gtest.h>

#include "platform/java/JniText.h"

namespace gb {
namespace {

TEST(JniTextTest, WellFormedTextRoundTripsThroughUtf16) {
  // The sample with a nul passes its length, 3 + 1 + 6 = 10, since a constructor given only the
  // pointer would stop at the nul.
  const std::string samples[] = {"",
                                 "ascii",
                                 "Привет, ёж",
                                 std::string("nul\0inside", 10),
                                 "\xF0\x9F\x91\x8B emoji, a surrogate pair",
                                 "\xEF\xBF\xBF and \xF4\x8F\xBF\xBF"};
  for (const std::string& s : samples) {
    SCOPED_TRACE(s);
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(s)), s);
  }
  // U+1F44B less 0x10000 is 0xF44B: its upper bits 0x3D give D83D, its low ten bits 0x4B give
  // DC4B.
  EXPECT_EQ(utf16FromUtf8("\xF0\x9F\x91\x8B"), (std::u16string{0xD83D, 0xDC4B}));
  EXPECT_EQ(utf16FromUtf8("ж"), u"ж");
}

TEST(JniTextTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  // A broken sequence gives one replacement character as a whole, not one per byte: the four bytes
  // beyond U+10FFFF become a single U+FFFD.
  const Case cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"cut sequence at the end", "a\xE2\x82", u"a\uFFFD"},
      {"cut sequence before ASCII", "\xE2\x82z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"invalid lead byte", "\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
  }
  // The expected literal is split before "b", which would otherwise be read as another digit of
  // the \xBD escape.
  EXPECT_EQ(utf8FromUtf16(std::u16string{u'a', char16_t(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b")
      << "lone high";
  EXPECT_EQ(utf8FromUtf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD") << "lone low";
}

}  // namespace
}  // namespace gb
