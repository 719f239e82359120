#pragma once
#include <functional>

namespace gb {

class PermissionPrompt;

// The runtime permission to record audio. Reactions to a request are always delivered later on
// the main loop (MainLoopQueue), never inside request().
//   Granted, Denied: the answer is fixed; nobody is asked.
//   AskGrant, AskDeny: not granted until asked; each request counts as asked and then the
//     system answers yes (the grant then stays) or no.
//   Window: the prompt asks the user once; the answer is kept in the data folder
//     (permissions.json) and every later request gets it without asking.
class Permission {
 public:
  enum class Mode { Granted, Denied, AskGrant, AskDeny, Window };

  static bool isGranted();
  static void request(std::function<void()> onGranted, std::function<void()> onDenied);

  static void setMode(Mode mode);  // a fresh start: forgets grants, pending requests and the count
  static Mode mode();
  static void setPrompt(PermissionPrompt* prompt);  // not owned; nullptr when the UI goes away
  static int timesAsked();  // since setMode: requests that reached the system or the user

  static constexpr const char* kQuestion = "Allow Glimmerbox to record audio?";
  static constexpr const char* kAllow = "Allow";
  static constexpr const char* kDeny = "Don't allow";
};

}  // namespace gb
