/*
 * Watches the settings store and raises one toast. The check made when watching starts and the
 * store's refusal signal both end in showOnce, where a flag lets only the first call through until
 * the scene's static reset clears it.
 */
#include "app/SaveWarning.h"

#include "app/LanguageController.h"
#include "platform/rx/MainLoopQueue.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "uifx/VToast.h"

namespace gb {
namespace {

bool& shown() {
  static bool s = false;
  return s;
}
const bool registered = (Scene::addStaticReset([] { shown() = false; }), true);

void showOnce() {
  if (std::exchange(shown(), true)) return;
  VToast::Show(LanguageController::GetString(SaveWarning::MESSAGE_KEY), "");
}

}  // namespace

Subscription SaveWarning::watch() {
  // Posted rather than called, so the toast comes from the main loop and not from inside watch.
  if (!KeyValueStore::current().saved()) MainLoopQueue::post(showOnce);
  return KeyValueStore::writeRefused().subscribe([](const std::string&) { showOnce(); });
}

}  // namespace gb
