#include "support/NumberFormat.h"

#include <charconv>
#include <cmath>

#include "platform/Error.h"

namespace gb {
namespace {

constexpr int kMaxMinDigits = 32;

const char* nonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

}  // namespace

std::string formatWhole(double value, int minDigits) {
  if (minDigits < 1 || minDigits > kMaxMinDigits)
    throw Error("formatWhole: " + std::to_string(minDigits) + " digits asked for, 1 to " +
                std::to_string(kMaxMinDigits) + " allowed");
  if (!std::isfinite(value)) return nonFinite(value);
  // std::round goes half away from zero; the fixed form of a whole double is exact.
  double whole = std::abs(std::round(value));
  char digits[400];  // the largest double has 309 integer digits
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, whole, std::chars_format::fixed, 0);
  if (ec != std::errc()) throw Error("formatWhole: the number does not fit the buffer");
  std::string body(digits, end);
  std::string out;
  if (value < 0 && whole != 0) out += '-';
  if (int(body.size()) < minDigits) out.append(size_t(minDigits) - body.size(), '0');
  out += body;
  return out;
}

std::string formatFloat(float value) {
  if (!std::isfinite(value)) return nonFinite(value);
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) throw Error("formatFloat: the number does not fit the buffer");
  return std::string(text, end);
}

}  // namespace gb
