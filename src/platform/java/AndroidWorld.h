#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/java/AndroidHostConfig.h"
#include "platform/java/Gallery.h"
#include "platform/java/HostModel.h"
#include "platform/java/HostRecords.h"

namespace gb {

// The Android classes that the desktop host answers, with what they do on a desktop: sharing
// goes to the clipboard and an image viewer, the gallery is a folder of pictures, vibrations are
// recorded. Main thread only, like the host that owns it.
class AndroidWorld {
 public:
  // `number` gives each new object its serial.
  AndroidWorld(AndroidHostConfig config, std::function<ObjectPtr(ObjectPtr)> number);
  ~AndroidWorld();

  // The classes and members of the configured API level; bodies refer to this world, which must
  // outlive them.
  std::vector<HostClass> classes();

  void replaceCurrentActivity();
  void setClipboardHook(std::function<void(const std::string&)> hook);
  void setImageViewerHook(std::function<void(const std::filesystem::path&)> hook);

  const std::vector<SentIntent>& intents() const { return intents_; }
  const std::vector<GalleryEntry>& gallery() const { return gallery_; }
  const std::vector<VibrationRecord>& vibrations() const { return vibrations_; }
  const std::filesystem::path& galleryFolder() const { return album_.folder(); }
  void clearRecords();

 private:
  HostClass intentClass();
  HostClass activityClass();
  HostClass vibratorClass();
  HostClass vibrationEffectClass();
  HostClass contentValuesClass();
  HostClass contentResolverClass();
  HostValue providerUri(HostCall& call);
  std::optional<std::filesystem::path> servedFile(const std::string& uri) const;  // of the FileProvider
  HostValue startActivity(HostCall& call);
  HostValue insertImage(HostCall& call);
  HostValue decodeByteArray(HostCall& call);
  HostValue getVar(HostCall& call);
  void deliver(const SentIntent& sent);

  AndroidHostConfig config_;
  std::function<ObjectPtr(ObjectPtr)> number_;
  Gallery album_;
  ObjectPtr activity_;
  ObjectPtr resolver_;
  ObjectPtr vibrator_;
  struct Media {  // an entry of the media store's images
    std::string title, description, folder;  // folder: its RELATIVE_PATH, "Pictures/Glimmerbox/"
    bool pending = false;
    std::vector<uint8_t> bytes;
  };
  void publish(Media& m, const std::string& uri);

  int64_t nextMediaId_ = 1;
  std::map<int64_t, Media> media_;
  std::vector<SentIntent> intents_;
  std::vector<GalleryEntry> gallery_;
  std::vector<VibrationRecord> vibrations_;
};

}  // namespace gb
