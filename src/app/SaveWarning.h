#pragma once
#include "platform/rx/Subscription.h"

namespace gb {

// Tells the user, once a run, that settings cannot be saved. The store keeps what its file
// refuses for the rest of the run, so the app goes on as if saved; only the next start would
// find the change missing.
class SaveWarning {
 public:
  // At the first frame when the current store cannot save already (opened read-only, or kept
  // in memory), else at its first refused write.
  static Subscription watch();

  static constexpr const char* MESSAGE_KEY = "settings_not_saved";
};

}  // namespace gb
