/*
 * Converts text both ways between UTF-8 and UTF-16, one code point at a time. Each direction
 * decodes a sequence into a char32_t, checks it, and encodes it with one of the two append
 * helpers. The helpers check nothing, so the loops must settle malformed input before calling
 * them.
 */
#include "platform/java/JniText.h"

#include <cstdint>

namespace gb {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Beyond 0xFFFF a character takes two units. U+1F600 less 0x10000 is 0xF600; its top ten bits,
// 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00.
void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto lead = uint8_t(text[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0) {  // a continuation byte or 0xF8..0xFF where a character should begin
      out += char16_t(kReplacement);
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    size_t j = i + 1;
    for (; j < i + 1 + size_t(extra); ++j) {
      // Leaves j on the byte that broke the sequence, so it is read again as a lead: E2 82 41
      // gives U+FFFD, then "A".
      if (j >= text.size() || (uint8_t(text[j]) & 0xC0) != 0x80) break;
      c = (c << 6) | (uint8_t(text[j]) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    bool complete = j == i + 1 + size_t(extra);
    // The kSmallest test catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
    // form must reach.
    if (!complete || c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      out += char16_t(kReplacement);
    else
      appendUtf16(out, c);
    i = j;
  }
  return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace gb
