/*
 * Turns floating point into text and back in two layers. The portable namespace works with
 * snprintf and strtod and is compiled in every build. The public functions at the end use
 * std::to_chars and std::from_chars when GB_STD_FLOAT_CHARS is defined, and otherwise forward to
 * the portable ones. Both layers must give the same text, since a failed to_chars also falls back
 * to the portable form.
 */
#include "platform/math/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <version>

// libstdc++ 11+ and libc++ 14+ convert floating point; libc++ 13 declares neither direction.
#if defined(__cpp_lib_to_chars)
#define GB_STD_FLOAT_CHARS 1
#endif

namespace gb {
namespace {

// Expects a NaN or an infinity. A NaN's sign has to come from signbit, as every ordering
// comparison with NaN is false.
std::string nonFinite(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value > 0 ? "inf" : "-inf";
}

// The unnamed parameter only selects the overload. A float is read with strtof because going
// through double would round twice.
double readBack(const char* text, float) { return std::strtof(text, nullptr); }
double readBack(const char* text, double) { return std::strtod(text, nullptr); }

// The fewest significant digits that read back as value (printf rounds correctly), and the
// decimal exponent of the first of them.
template <class T>
void shortestDigits(T value, std::string& digits, int& exponent) {
  // 9 digits for float and 17 for double always identify the value, so the loop is sure to end
  // there.
  constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
  char text[64];
  for (int precision = 1;; ++precision) {
    // For 1500, one digit prints "2e+03", which reads back as 2000; two print "1.5e+03", which
    // matches. That leaves digits "15" and exponent 3.
    std::snprintf(text, sizeof text, "%.*e", precision - 1, double(value));
    if (precision == kMaxDigits || T(readBack(text, value)) == value) break;
  }
  const char* p = text;
  digits.clear();
  // Collecting digits alone drops the decimal separator, whichever character the locale uses.
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

namespace portable {
// Declared ahead because portableShortest calls it before its definition.
std::string wholeText(double value);
}

namespace {

// Builds both notations from the same digits and returns the shorter: 1500 stays "1500" against
// "1.5e+03", while 1e7 becomes "1e+07" because "10000000" is longer.
template <class T>
std::string portableShortest(T value) {
  if (!std::isfinite(value)) return nonFinite(value);
  std::string sign = std::signbit(value) ? "-" : "";
  // Zero has no leading significant digit to scale by, so it is answered here, keeping the sign of
  // "-0".
  if (value == 0) return sign + "0";
  std::string digits;
  int e = 0;
  shortestDigits(std::fabs(value), digits, e);
  int n = int(digits.size());

  std::string scientific = sign + digits[0];
  if (n > 1) scientific += "." + digits.substr(1);
  scientific += e < 0 ? "e-" : "e+";
  // The exponent has at least two digits, as printf writes it.
  if (std::abs(e) < 10) scientific += '0';
  scientific += std::to_string(std::abs(e));

  std::string fixed = sign;
  // 0.00025 has digits "25" and e = -4, so three zeros follow the point. "0.00025" and "2.5e-04"
  // are both seven characters, and the tie goes to fixed.
  if (e < 0) fixed += "0." + std::string(size_t(-e - 1), '0') + digits;
  else if (e + 1 >= n) fixed += portable::wholeText(std::fabs(double(value)));  // exact digits, as printf gives
  else fixed += digits.substr(0, size_t(e + 1)) + "." + digits.substr(size_t(e + 1));
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

namespace portable {

std::string shortestText(float value) { return portableShortest(value); }
std::string shortestText(double value) { return portableShortest(value); }

std::string wholeText(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  char text[400];  // the largest double has 309 integer digits
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::optional<double> parseDouble(std::string_view text) {
  // The sign is set aside for the checks only; strtod gets the full text.
  std::string_view body = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  if (body.empty()) return std::nullopt;
  char first = body[0];
  bool startsRight = (first >= '0' && first <= '9') || first == '.' || first == 'i' || first == 'I' ||
                     first == 'n' || first == 'N';
  if (!startsRight) return std::nullopt;  // strtod would skip blanks and take "+"
  if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) return std::nullopt;
  // strtod needs a terminating NUL, which a string_view does not promise.
  std::string copy(text);
  char* end = nullptr;
  // strtod sets errno on failure but never clears it, so an old ERANGE would otherwise be taken
  // for this call's.
  errno = 0;
  double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Only a result pushed to zero or to infinity is out of range; subnormals are numbers.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return std::nullopt;
  return v;
}

}  // namespace portable

#ifdef GB_STD_FLOAT_CHARS
namespace {
template <class T>
std::string standardShortest(T value) {
  char text[64];
  // to_chars writes no terminator; the string is made from the range up to end.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : portable::shortestText(value);
}
}  // namespace

// The overloads matter: 0.1f gives "0.1" as a float but "0.10000000149011612" once widened to
// double.
std::string shortestText(float value) { return standardShortest(value); }
std::string shortestText(double value) { return standardShortest(value); }

std::string wholeText(double value) {
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(text, end) : portable::wholeText(value);
}

std::optional<double> parseDouble(std::string_view text) {
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Reading stops at the first character that does not fit, so "1.5x" succeeds with p short of the
  // end and is refused here.
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}
#else
std::string shortestText(float value) { return portable::shortestText(value); }
std::string shortestText(double value) { return portable::shortestText(value); }
std::string wholeText(double value) { return portable::wholeText(value); }
std::optional<double> parseDouble(std::string_view text) { return portable::parseDouble(text); }
#endif

}  // namespace gb
