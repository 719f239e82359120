#pragma once
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace gb {

// Asks once for the privacy policy: on the first start it puts the popup over the interface and
// freezes scaled time; the accept button shows only while the accept toggle is ticked. Accepting
// stores the flag, gives time back and removes popup and component. Once the flag exists, the
// component removes itself at start.
class PolicyAccept : public Component {
  GB_COMPONENT(PolicyAccept)
 public:
  Ref<Node> path;            // parent of the popup; empty: this component's node
  TemplateRef policyPrefab;  // the popup; its first button and first toggle, depth first, are used

  static constexpr const char* POLICY_KEY = "policy_accept";  // any value counts as accepted

 protected:
  void onStart() override;

 private:
  void accept(Node& popup);

  Ref<Button> yesBtn;
  Ref<Toggle> toggleAccept;
  float timeScaleTemp = 1;  // the time scale in effect when the popup came up
};

}  // namespace gb
