#pragma once
#include <functional>

namespace gb {

class PermissionPrompt;

// The runtime permissions: to record audio, and to write the pictures folder (which Android asks
// for at run time below API level 29). Reactions to a request are always delivered later on the
// main loop (MainLoopQueue), never inside request(). The mode applies to every permission; each
// permission keeps its own grant, answer and count.
//   Granted, Denied: the answer is fixed; nobody is asked.
//   AskGrant, AskDeny: not granted until asked; each request counts as asked and then the
//     system answers yes (the grant then stays) or no.
//   Window: the prompt asks the user once; the answer is kept in the data folder
//     (permissions.json) and every later request gets it without asking.
class Permission {
 public:
  enum class Mode { Granted, Denied, AskGrant, AskDeny, Window };
  enum class Kind { RecordAudio, WriteStorage };

  static bool isGranted(Kind kind = Kind::RecordAudio);
  static void request(std::function<void()> onGranted, std::function<void()> onDenied,
                      Kind kind = Kind::RecordAudio);

  static void setMode(Mode mode);  // a fresh start: forgets grants, pending requests and the count
  static Mode mode();
  static void setPrompt(PermissionPrompt* prompt);  // not owned; nullptr when the UI goes away
  // Since setMode: requests that reached the system or the user.
  static int timesAsked(Kind kind = Kind::RecordAudio);

  static constexpr const char* kQuestion = "Allow Glimmerbox to record audio?";
  static constexpr const char* kStorageQuestion = "Allow Glimmerbox to save pictures to your gallery?";
  static constexpr const char* kAllow = "Allow";
  static constexpr const char* kDeny = "Don't allow";
};

}  // namespace gb
