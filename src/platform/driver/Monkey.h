#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/driver/DriverHost.h"

namespace gb {

// What the monkey sends and what it holds the app to.
struct MonkeyOptions {
  long events = 0;
  uint64_t seed = 1;  // the same seed on the same start state sends the same events
  // The screens, by selector: once their fades have settled exactly one is shown. The first is
  // home, where the back key ends the app at rest, so the monkey presses back anywhere else:
  // on another screen, during a change, or under a full-screen ad.
  std::vector<std::string> screens{"@Game.menuCanvasGroup", "@Game.chooseCanvasGroup", "@Game.gameCanvasGroup"};
  // The buttons that change screens, which quick fingers press in bursts; missing ones are skipped.
  std::vector<std::string> flowButtons{"/Canvas/Menu/Play",     "/Canvas/Choose/Back",   "/Canvas/Game/Back",
                                       "@Game.btnChooseL[0]",   "@Game.btnChooseL[1]",   "@Game.btnChooseL[2]",
                                       "@Game.btnChooseL[3]"};
  std::string holdTarget = "@GameMode.recordBtnImage";  // held for random lengths while it is visible
  // Component types that may keep scaled time changed while one is active (popups, prompts).
  std::vector<std::string> modalTypes{"PolicyAccept", "VAdsPopup"};
  size_t nodeSlack = 200;     // scene nodes allowed above the count at the start
  double settleSeconds = 3;   // the longest a screen change may take to settle, scaled time
  bool trace = false;  // report every event as it is sent (after a crash, the last one shows where)
};

struct MonkeyOutcome {
  int exitCode = 0;   // 0 every invariant held, 1 one broke
  long eventsRun = 0;  // including the one that broke an invariant
  std::string message;  // the broken invariant and the event, one line; empty when all held
};

// Sends random events to the app the way a phone's monkey tool does (mostly touches, some
// motion, few system keys), some of them in bursts of 2 to 6 a few frames apart with no settling
// between (screen buttons, touch targets, the back key, ad closes), and after each event or
// burst checks that nothing threw, that the app did not end itself, that exactly one screen is
// shown at rest, that scaled time runs at its starting rate when no modal component and no
// full-screen ad is up, and that the scene's node count stays bounded; after a back key under a
// full-screen ad, that the ad took it; at the end, that the key-value store passes its integrity
// check. Writes its report lines to `out` (the seed first, the events before a failure, how to
// replay it).
MonkeyOutcome runMonkey(DriverHost& host, const MonkeyOptions& options, std::FILE* out);

}  // namespace gb
