#pragma once
#include <optional>
#include <string>

#include "platform/java/JavaBridge.h"
#include "platform/scene/Reflect.h"

namespace gb {

// Reads values kept by the maker's Android plug-in com.qz.mylibrary.Clazz. init() must run
// before getPreferences(); nothing in the app's flows calls either.
class VSharedPreferences : public Component {
  GB_COMPONENT(VSharedPreferences)
 public:
  void init();  // takes the current activity and the plug-in's class; bindable to a control
  // What the plug-in's getVar answers for the key (nullopt for a null String). Throws gb::Error
  // before init, and passes on errors of the Java call.
  std::optional<std::string> getPreferences(const std::string& key);

  static constexpr const char* PLUGIN_CLASS = "com.qz.mylibrary.Clazz";

 private:
  GlobalRef activity;
  GlobalRef clazz;
};

}  // namespace gb
