#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gb {

// Numbers to text and back, independent of the C locale and the same on every standard library:
// std::to_chars and std::from_chars where the library has them for floating point, a portable
// form of the same results where it has not (libc++ before 14, the browser build's).

// The shortest text that reads back as the same float, fixed or scientific, whichever is shorter
// (fixed on a tie): "1500", "0.1", "1e+07", "-2.5e-05", "inf", "nan" — what std::to_chars gives.
std::string shortestText(float value);
std::string shortestText(double value);

// A finite whole number in fixed notation with no fraction ("1500", "-3"); value is rounded to
// nearest, ties to even, as printf's "%.0f" does.
std::string wholeText(double value);

// The whole of text as a decimal number in std::from_chars's general form: an optional "-",
// digits with an optional point, an optional exponent; "inf" and "nan" too. No blanks, no "+", no
// hexadecimal. Nothing when the text is not such a number or out of the double's range.
std::optional<double> parseDouble(std::string_view text);

// The portable forms, compiled everywhere so that they are tested against the standard ones.
namespace portable {
std::string shortestText(float value);
std::string shortestText(double value);
std::string wholeText(double value);
std::optional<double> parseDouble(std::string_view text);
}  // namespace portable

}  // namespace gb
