/*
 * Maps each video outcome to fixed text, with "unknown" for a value outside the enum.
 */
#include "ads/ShowResult.h"

namespace gb {

const char* showResultName(ShowResult r) {
  switch (r) {
    case ShowResult::Failed: return "Failed";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
  }
  return "unknown";
}

}  // namespace gb
