#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ads/ShowResult.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/rx/Subject.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Text.h"

namespace gb {

// The reward offer: a modal popup that stands scaled time still while it is open and, on yes,
// plays a rewarded video from the ad controller or, when it has none, from the second network.
// A video watched to the end announces success on eventOk(); the popup closes first, then the
// requester (subscribed after Init, its subscription added to disPopup()) reacts. Type 2 is a
// plain confirmation without a video. The scene holds one popup, inactive until opened.
class VAdsPopup : public Component {
  GB_COMPONENT(VAdsPopup)
 public:
  static constexpr const char* kPlacement = "rewardedVideo";  // the second network's

  // Opens the scene's popup (inactive ones too, templates not); without one it logs
  // "Не могу найти popup с рекламой" and does nothing else.
  static void Init(int32_t num, int32_t reward, int32_t cost, int32_t coin);
  void init(int32_t num, int32_t reward, int32_t cost, int32_t coin);
  // A video now, or, while the ad controller's is still loading, a wait for it with the message
  // "video_loading" in place of the offer's; a second yes meanwhile does nothing.
  void BtnYes();
  void BtnNo();  // tap sound, then closed

  // Type 0, 1, 2 or 3's message with "<b>" bold markup; nothing for any other type.
  static std::optional<std::string> message(int32_t num, int32_t reward, int32_t cost, int32_t coin, bool russian);

  // Made at first use in a run, dropped with the scene.
  static Subject<bool>& eventOk();         // success; always true
  static SubscriptionBag& disPopup();      // the current offer's subscriptions, the requester's too

  Ref<Text> messageText;
  int32_t typePopup = 0;  // the current offer's type, set by init
  Subject<ShowResult> getResult;
  Subject<VideoShowResult> getResultVidnet;
  float tempTimeScale = 1;  // the time scale to restore when the popup closes
  static bool isOpen;       // from init until the popup is disabled
  bool waitingForVideo() const { return waiting_; }

 protected:
  void onUpdate() override;   // the back key closes; the key stays for everyone else
  void onDisable() override;  // closing, whatever the cause: time runs again

 private:
  void close();
  void playVideo();  // the ad controller's, else the second network's, else a wait or the toast

  bool waiting_ = false;   // for the ad controller's video to load
  std::string offerText_;  // the offer's message, back once the wait ends
};

}  // namespace gb
