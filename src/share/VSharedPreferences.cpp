/*
 * Looks up the activity and the plug-in class once in init and passes both handles to Java on each
 * read. They are global references because local ones would not outlast init.
 */
#include "share/VSharedPreferences.h"

#include "platform/java/BridgeAccess.h"
#include "platform/java/PlayerClass.h"

namespace gb {

GB_REGISTER_COMPONENT(VSharedPreferences, Component) { t.handler("init", &VSharedPreferences::init); }

void VSharedPreferences::init() {
  JavaBridge& java = javaBridge();
  LocalRef player = java.findClass(kPlayerClass);
  activity =
      java.newGlobalRef(java.getStaticObject(player.get(), "currentActivity", "android.app.Activity").get());
  clazz = java.newGlobalRef(java.findClass(PLUGIN_CLASS).get());
}

std::optional<std::string> VSharedPreferences::getPreferences(const std::string& key) {
  // clazz is assigned last in init, so it being set implies activity is too.
  if (!clazz) throw Error("VSharedPreferences on " + node().path() + ": getPreferences before init");
  return javaBridge().callStaticString(clazz.get(), "getVar", {JArg(activity, "android.app.Activity"), key});
}

}  // namespace gb
