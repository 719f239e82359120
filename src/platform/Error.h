#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gb {

// The one error type of the framework: an operation that cannot go on throws it, and the place
// that called the handler (frame loop, event dispatch, timer, tween) logs it and goes on.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Text quoted from a file or a library, made fit for one log line: line breaks and other
// control characters become spaces, and past `maxBytes` it is cut (at a character) with "…".
std::string oneLine(std::string_view text, size_t maxBytes = 200);

}  // namespace gb
