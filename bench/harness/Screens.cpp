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

const std::string kToGame = "wait 1\ntap /Canvas/Menu/Play\nwait 0.6\n";
// From the choose panel to the board's phrases, where a locked item waits at the end of the list.
const std::string kToLockedItem =
    "tap /Canvas/Choose/Modes/Board\nwait 0.5\ntap @GameMode.groupBtnL[3]\nwait 0.2\n"
    "drag @GameMode.groupTransL[3] 0.5 0.2 0.5 0.9 0.5\nexpect @Rubbish visible true\n";

Screen still(std::string name, std::vector<std::string> flags, std::string setup, double settleSeconds = 2) {
  Screen s;
  s.name = std::move(name);
  s.flags = std::move(flags);
  s.setup = std::move(setup);
  s.settleSeconds = settleSeconds;
  return s;
}

Screen animated(std::string name, std::vector<std::string> flags, std::string setup, std::string roundStart,
                int roundFrames, std::string roundEnd) {
  Screen s = still(std::move(name), std::move(flags), std::move(setup));
  s.roundStart = std::move(roundStart);
  s.roundFrames = roundFrames;
  s.roundEnd = std::move(roundEnd);
  return s;
}
}  // namespace

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all{
      // Settled over one whole loop of the mascot's pictures.
      still("menu", kAccepted, "wait 1\nexpect /Canvas/Menu shown true\n", 6),
      // The cross-fade from the menu to the choose panel; the tap itself is the first of its frames.
      animated("menu-fade", kAccepted, "wait 1\n", "tap /Canvas/Menu/Play\n", 15,
               "wait 0.5\ntap /Canvas/Choose/Back\nwait 0.6\n"),
      still("choose", kAccepted, kToGame + "wait 0.5\nexpect /Canvas/Choose shown true\n"),
      still("scan-recording", accepted({"--permission", "granted", "--mic", "tone:0.3"}),
            kToGame + "tap /Canvas/Choose/Modes/Person\nwait 0.6\ndown @GameMode.recordBtnImage\nwait 0.6\n"
                      "expect @GameMode.microphone MicrophoneInput.isRecord true\n"),
      still("board", kAccepted, kToGame + "tap /Canvas/Choose/Modes/Board\nwait 1\nexpect @GameMode.soundModeObj visible true\n"),
      still("squeak", kAccepted,
            kToGame + "tap /Canvas/Choose/Modes/Squeak\nwait 0.6\ntap @GameMode.squeakBtn\nwait 0.5\n"
                      "expect-playing squeak_loop yes\n"),
      // The reward offer of a locked board item, time standing still while it asks.
      still("offer-popup", kAccepted,
            kToGame + kToLockedItem + "tap @Rubbish\nwait 0.5\nexpect /Canvas/AdsPopup active true\n"),
      // The rewarded test video the offer leads to, its countdown running (five seconds in all).
      still("rewarded-video", {"--store", "policy_accept=1", "--ads", "fill"},
            "wait 1.2\ntap /Canvas/Menu/Play\nexpect-dump ads.overlay interstitial\nad-close\nwait 0.5\n" +
                kToLockedItem + "tap @Rubbish\nwait 0.3\ntap /Canvas/AdsPopup/Window/Yes\nwait 0.2\n"
                                "expect-dump ads.overlay rewarded\n",
            1),
      // A first start: the policy popup over the menu, time standing still until it is accepted.
      still("popup", {"--ads", "nofill"}, "wait 1\nexpect /Canvas/PolicyPrompt/Policy/Window/Agree visible true\n"),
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
