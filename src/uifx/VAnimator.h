#pragma once
#include <vector>

#include "platform/rx/Subscription.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Image.h"

namespace gb {

// Plays a frame-by-frame sprite animation on an image while enabled: each frame stays for a
// random time in its range, so loops never repeat exactly. With a loop count the image fades out
// after the last loop and the node is deactivated.
class VAnimator : public Component {
  GB_COMPONENT(VAnimator)
 public:
  struct Frame {
    SpritePtr sprite;
    float timeMin = 0;  // seconds
    float timeMax = 0;  // seconds

    static void describe(TypeBuilder<Frame>& t);
  };

  void PlayAnima();  // shows frame currentFrame and schedules the next step
  void StopAnima();  // cancels the pending step; the frame on show stays

  bool isBadCutSize = false;  // frames differ in size: the image takes each sprite's pixel size
  int loopCount = 0;          // loops to play; 0 without end
  Ref<Image> image;           // the scene's, or the one on this node
  std::vector<Frame> frameList;
  int currentFrame = 0;
  int currentLoopCount = 0;  // loops completed since the last enable
  SubscriptionBag dis;       // the pending frame timer

 protected:
  void onEnable() override;  // throws gb::Error for an empty frameList, after resetting the colour
  void onDisable() override { StopAnima(); }

 private:
  void frameStep();
  void fadeOut();
};

}  // namespace gb
