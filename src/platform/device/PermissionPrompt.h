#pragma once
#include <functional>
#include <string>

namespace gb {

// The question the window shows when the app asks for a runtime permission. The UI layer
// provides it; it calls `answer` once, on the main loop, with the user's choice.
class PermissionPrompt {
 public:
  virtual ~PermissionPrompt() = default;
  virtual void show(const std::string& question, const std::string& allowText, const std::string& denyText,
                    std::function<void(bool allowed)> answer) = 0;
};

}  // namespace gb
