#pragma once
#include <string>
#include <string_view>

namespace gb {

// Text between the app's UTF-8 and Java's UTF-16 Strings. JNI's own "UTF" functions speak
// modified UTF-8, which differs for NUL and for characters beyond the BMP (emoji), so the
// bridge converts itself and hands JNI UTF-16.

// Malformed UTF-8 (stray continuation bytes, overlong forms, surrogates, cut sequences) becomes
// U+FFFD, one per bad sequence.
std::u16string utf16FromUtf8(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);

}  // namespace gb
