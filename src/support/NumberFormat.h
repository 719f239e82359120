#pragma once
#include <string>

namespace gb {

// Text forms of numbers, independent of the C locale.

// The custom pattern of minDigits zeros ("0", "00", ...): value rounded to a whole number with
// halves away from zero, padded with leading zeros to at least minDigits digits, more digits when
// needed, no grouping, "-" before negatives. A negative value that rounds to zero gives "0", not
// "-0". NaN and the infinities give "NaN", "Infinity" and "-Infinity".
std::string formatWhole(double value, int minDigits);  // minDigits 1..32, else gb::Error

// The default text form of a single-precision float: the shortest text that reads back as the
// same float ("125.5", "0.1", "1e+07"). Non-finite values as in formatWhole.
std::string formatFloat(float value);

}  // namespace gb
