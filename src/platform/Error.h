#pragma once
#include <stdexcept>
#include <string>

namespace gb {

// The one error type of the framework: an operation that cannot go on throws it, and the place
// that called the handler (frame loop, event dispatch, timer, tween) logs it and goes on.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace gb
