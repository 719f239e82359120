#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/rx/ObservableValue.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"

namespace gb {

// An item that starts locked under its "lock" overlay and opens for good once the user has
// watched a rewarded video: a press opens the reward offer (type 3), its success stores 1 under
// prefsName and hides the overlay. Only a stored 1 counts as open. While enabled, the overlay is
// kept last among its siblings, so buttons added next to it later are drawn below it. An item
// opened by a video celebrates: its clip plays and a copy of celebratePrefab appears where the
// overlay was; an item found open at the enable does neither.
class Rubbish : public Component {
  GB_COMPONENT(Rubbish)
 public:
  static constexpr const char* kLockName = "lock";

  void Show(bool b);  // stores 1 or 0 under prefsName; the overlay is active exactly when locked
  void btnPress();    // every press opens the offer, also for an open item
  // The offer's success: stored under `key` even when the item was hidden or destroyed meanwhile.
  static void unlock(const Ref<Rubbish>& item, const std::string& key);

  Ref<Button> btn;     // the button on the own node when not configured
  Ref<Node> lockObj;   // the first "lock" in btn's subtree when not configured
  BoolValue isOpen;
  std::string prefsName;  // the item's key in the key-value store
  std::shared_ptr<AudioClip> celebrateClip;  // optional
  TemplateRef celebratePrefab;               // optional; centred on the overlay, as wide as its shorter side

 protected:
  void onEnable() override;
  void onUpdate() override;  // the sibling watch

 private:
  void celebrate();

  size_t watchedCount_ = 0;  // children of the parent at the last look
  bool watched_ = false;     // looked since the enable
};

}  // namespace gb
