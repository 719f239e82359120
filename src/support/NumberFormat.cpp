/*
 * Handles non-finite values first, then builds the text from a rounded magnitude, zero padding and
 * a separate sign, or from the shortest float form.
 */
#include "support/NumberFormat.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/math/NumberText.h"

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
  std::string body = wholeText(whole);
  std::string out;
  // The sign is not counted in minDigits: -2.5 with 3 digits rounds to 3 and gives "-003", while
  // -0.4 has whole 0 and gets no sign.
  if (value < 0 && whole != 0) out += '-';
  if (int(body.size()) < minDigits) out.append(size_t(minDigits) - body.size(), '0');
  out += body;
  return out;
}

std::string formatFloat(float value) {
  if (!std::isfinite(value)) return nonFinite(value);
  return shortestText(value);
}

}  // namespace gb
