#include "harness/Screens.h"

#include "platform/Error.h"

namespace gb::bench {
namespace {
// Walking screens without interstitials in between: the policy accepted, no ad fill.
const std::vector<std::string> kAccepted{"--store", "policy_accept=1", "--ads", "nofill"};

std::vector<std::string> accepted(std::vector<std::string> more) {
  more.insert(more.begin(), kAccepted.begin(), kAccepted.end());
  return more;
}

const char* kToGame = "wait 1\ntap /Canvas/Menu/Play\nwait 0.6\n";
}  // namespace

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all{
      // Settled over one whole loop of the mascot's pictures.
      {"menu", kAccepted, "wait 1\nexpect /Canvas/Menu shown true\n", "", 0, "", 6},
      // The cross-fade from the menu to the choose panel; the tap itself is the first of its frames.
      {"menu-fade", kAccepted, "wait 1\n", "tap /Canvas/Menu/Play\n", 15, "wait 0.5\ntap /Canvas/Choose/Back\nwait 0.6\n"},
      {"choose", kAccepted, std::string(kToGame) + "wait 0.5\nexpect /Canvas/Choose shown true\n"},
      {"scan-recording", accepted({"--permission", "granted", "--mic", "tone:0.3"}),
       std::string(kToGame) + "tap /Canvas/Choose/Modes/Person\nwait 0.6\ndown @GameMode.recordBtnImage\nwait 0.6\n"
                          "expect @GameMode.microphone MicrophoneInput.isRecord true\n"},
      {"board", kAccepted,
       std::string(kToGame) + "tap /Canvas/Choose/Modes/Board\nwait 1\nexpect @GameMode.soundModeObj visible true\n"},
      {"squeak", kAccepted,
       std::string(kToGame) + "tap /Canvas/Choose/Modes/Squeak\nwait 0.6\ntap @GameMode.squeakBtn\nwait 0.5\n"
                          "expect-playing squeak_loop yes\n"},
      // A first start: the policy popup over the menu, time standing still until it is accepted.
      {"popup", {"--ads", "nofill"}, "wait 1\nexpect /Canvas/PolicyPrompt/Policy/Window/Agree visible true\n"},
  };
  return all;
}

const Screen& screenNamed(const std::string& name) {
  for (const Screen& s : screens())
    if (s.name == name) return s;
  std::string known;
  for (const Screen& s : screens()) known += (known.empty() ? "" : ", ") + s.name;
  throw Error("no screen named \"" + name + "\" (there are " + known + ")");
}

}  // namespace gb::bench
