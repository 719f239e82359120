#pragma once

namespace gb {

// The outcome of a rewarded video.
enum class ShowResult {
  Failed = 0,    // no video could be shown
  Skipped = 1,   // closed before the reward was earned
  Finished = 2,  // the reward was earned
};

const char* showResultName(ShowResult r);  // "Failed", "Skipped", "Finished"

}  // namespace gb
