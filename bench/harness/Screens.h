#pragma once
#include <string>
#include <vector>

namespace gb::bench {

// A screen of the app as a user sees it, reached by script. A still screen is measured frame
// after frame once set up; an animated one in rounds: each round starts the animation, measures
// `roundFrames` frames of it, and brings the screen back for the next round.
struct Screen {
  std::string name;
  std::vector<std::string> flags;  // command-line flags of the run
  std::string setup;               // script to reach the screen, settled
  std::string roundStart;          // animated screens: starts one animation
  int roundFrames = 0;             // 0: a still screen
  std::string roundEnd;            // brings the screen back to where roundStart works again
  double settleSeconds = 2;        // drawn before measuring: every picture on show uploaded once
};

const std::vector<Screen>& screens();
const Screen& screenNamed(const std::string& name);  // throws gb::Error for an unknown name

}  // namespace gb::bench
