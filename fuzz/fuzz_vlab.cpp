// The text helpers on arbitrary input. The input's first bytes pick timeString's time and form
// and parseString's separator; the rest is the text.
#include <cmath>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "platform/device/Log.h"
#include "support/VLab.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkParseString(const std::string& text, const std::string& separator) {
  auto items = gb::VLab::parseString(text, separator);
  size_t separators = 0;
  // Matches are counted left to right without overlap, so "aaaa" holds two of "aa". An empty
  // separator would match at the same place forever, so it skips the loop and leaves the bound at
  // one item.
  for (size_t at = 0; !separator.empty() && (at = text.find(separator, at)) != std::string::npos; at += separator.size())
    ++separators;
  if (items.size() > separators + 1) std::abort();
  for (auto& item : items) {
    if (!item.empty() && item[0] == ' ') std::abort();
    if (item.size() > text.size()) std::abort();
  }
}

// Digits and at most one dot may come back, so a sign or an exponent aborts; an empty result
// passes.
void checkStringFloat(const std::string& text) {
  std::string f = gb::VLab::StringFloat(text);
  size_t dots = 0;
  for (char c : f) {
    if (c == '.') ++dots;
    else if (!isDigit(c)) std::abort();
  }
  if (dots > 1 || f.size() > text.size()) std::abort();
}

void checkTimeString(float time, int kol) {
  std::string s = gb::VLab::timeString(time, kol);
  if (s.empty()) std::abort();
  // For forms 1 and 2, `kol` is also the number of colons expected. Other forms, and times that
  // are negative, not finite or a million and up, only have to give some text.
  if ((kol == 1 || kol == 2) && std::isfinite(time) && time >= 0 && time < 1e6f) {
    size_t colons = 0;
    for (char c : s) {
      if (c == ':') ++colons;
      else if (!isDigit(c)) std::abort();
    }
    if (colons != size_t(kol)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gb::Log::setEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gb::fuzz::FuzzInput in(data, size);
  // The remainder keeps the sign of the byte, so -7 gives -2 and the range is -4 to 4.
  int kol = int(in.take<int8_t>() % 5);  // 0, 1, 2, the default form and negatives
  float time = in.take<float>();
  size_t separatorLength = in.take<uint8_t>() % 5;
  std::string separator = in.takeText(separatorLength);
  std::string text = in.rest();

  checkTimeString(time, kol);
  checkParseString(text, separator);
  checkStringFloat(text);
  gb::Log::clear();
  return 0;
}
