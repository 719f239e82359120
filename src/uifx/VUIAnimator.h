#pragma once
#include <string>
#include <vector>

#include "platform/math/Vec.h"
#include "platform/rx/ObservableValue.h"
#include "platform/scene/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace gb {

// Moves, scales and recolours an interface element between numbered states. Animators are
// addressed by group name (nameAnimator), wherever they are in the scene and whether active or not:
// a screen shows its elements with SetDefault(group) followed by SetState(group, 1).
class VUIAnimator : public Component {
  GB_COMPONENT(VUIAnimator)
 public:
  // Where a transition into this state takes the element. The defaults change nothing and keep
  // the element active.
  struct State {
    float time = 0;           // seconds of the transition into this state
    Vec2 pos{-1, -1};         // anchored position; (-1, -1): leave it
    Vec3 scale{-1, -1, -1};   // local scale; (-1, -1, -1): leave it
    Color color{0, 0, 0, 0};  // image colour; (0, 0, 0, 0): leave it
    Ease ease = kDefaultEase;
    bool active = true;  // true: activated as the transition starts; false: deactivated when its move ends
    Vec3 posWorld;       // kept with the state for the scene's authors; nothing reads it

    static void describe(TypeBuilder<State>& t);
  };

  // Activates every scene animator of the group and sets its state (a transition when it changes).
  static void SetState(const std::string& nameAnimator, int stateAnimator);
  // Snaps every animator of the group to its state 0, sentinels included, and sets state 0.
  // The active flags stay as they are.
  static void SetDefault(const std::string& nameAnim);

  // Enable handling: first-time set-up, then Animation follows `state` until disabled.
  void Init();
  // Transition into state x. Throws gb::Error, before changing anything, when x or the current
  // state lies outside stateList or a needed image or rectangle is missing.
  void Animation(int x);

  bool isScene = true;  // belongs to the loaded scene, not to a template
  std::string nameAnimator;
  std::vector<State> stateList;  // index = state number
  IntValue state;
  Ref<Image> image;
  Ref<Node> rectTrans;  // the node of the image's rectangle
  TweenPtr posTween, scaleTween, colorTween;

 protected:
  void onEnable() override { Init(); }

 private:
  const State& record(int index) const;
  bool inNamedScene() const;
  static std::vector<Ref<VUIAnimator>> everyInstance();
};

}  // namespace gb
